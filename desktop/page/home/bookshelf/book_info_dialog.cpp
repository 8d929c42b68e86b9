/*
 * Builds a fixed frame for one book's summary and fills it whenever the view model reports a
 * refresh. createChild makes the widgets with the body hidden, initState connects the signal, and
 * showValues copies the values across and decides whether the body is visible. showValues uses the
 * widgets unchecked, so createChild must have run before the first refresh arrives.
 */
#include "book_info_dialog.h"

#include "desktop/page/home/bookshelf/label_style.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/display/elided_label.h"
#include "widget/helper/book_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

DialogOptions infoOptions()
{
    // As wide as its widest: the body is laid out before the book's values are in.
    DialogOptions options = DialogOptions::ofWidth(582);
    options.alignment = Qt::AlignCenter;
    options.borderRadius = 6;
    return options;
}

} // namespace

BookInfoDialog::BookInfoDialog(std::int64_t bookId, QWidget *parent)
    : BaseDialog(infoOptions(), parent)
    , _bookId(bookId)
{ }

BookInfoDialog::~BookInfoDialog()
{
    disposeState();
}

QWidget *BookInfoDialog::createChild()
{
    auto *container = new QWidget;
    container->setFixedHeight(437);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 8, 8, 24);
    column->setSpacing(12);
    auto *close = new CloseBtn([this] { dismiss(); });
    column->addWidget(close, 0, Qt::AlignRight);

    _body = new QWidget;
    auto *row = new QHBoxLayout(_body);
    row->setContentsMargins(36, 0, 28, 0);
    row->setSpacing(48);
    _coverHolder = new QWidget;
    _coverHolder->setFixedSize(135, 180);
    // Installs itself as the holder's layout, which is how showValues finds it again through
    // layout().
    new QVBoxLayout(_coverHolder);
    _coverHolder->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_coverHolder, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(10);
    _name = new QLabel;
    _name->setObjectName(QStringLiteral("bookName"));
    _name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(_name);
    auto *line = new QHBoxLayout;
    _time = new QLabel;
    _time->setObjectName(QStringLiteral("bookTime"));
    _info = new QLabel;
    _info->setObjectName(QStringLiteral("bookInfo"));
    auto *divider = new QWidget;
    divider->setFixedSize(1, 12);
    divider->setObjectName(QStringLiteral("infoDivider"));
    line->addWidget(_time);
    line->addWidget(divider);
    line->addWidget(_info);
    line->addStretch();
    text->addLayout(line);
    _chapter = new ElidedLabel;
    _chapter->setObjectName(QStringLiteral("bookChapter"));
    text->addWidget(_chapter);
    _intro = new QTextBrowser;
    _intro->setFrameShape(QFrame::NoFrame);
    text->addWidget(_intro, 1);
    row->addLayout(text, 1);
    column->addWidget(_body, 1);
    // Empty until the book's record has been loaded.
    _body->hide();
    return container;
}

void BookInfoDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &BookInfoDialogVm::refreshed, this, &BookInfoDialog::showValues);
}

void BookInfoDialog::showValues()
{
    BookInfoDialogVm *model = vm();
    // The cover is rebuilt only when there is none yet or its file has changed, so a refresh that
    // alters just the text keeps the existing widget. The test for a missing cover matters on the
    // first refresh, when the path may equal the initial empty one.
    if (!_cover || _coverFile != model->cover()) {
        // Deleting null does nothing on the first pass; later, deleting the old widget also takes
        // it out of the holder's layout.
        delete _cover;
        _coverFile = model->cover();
        _cover = BookHelper::bookCover(_coverFile, 6, 180, 135, _coverHolder);
        _coverHolder->layout()->addWidget(_cover);
    }
    _name->setText(model->name());
    _time->setText(model->time());
    _info->setText(model->info());
    _chapter->setFullText(model->chapter());
    // Set as plain text, so markup characters in an introduction appear as typed.
    _intro->setPlainText(model->intro());
    // Comes last, so the body appears with its values already in place.
    _body->setVisible(model->loaded());
}

QString BookInfoDialog::nameText() const
{
    // The label is null until createChild has run, and the answer is then an empty string.
    return _name ? _name->text() : QString();
}

QString BookInfoDialog::timeText() const
{
    return _time ? _time->text() : QString();
}

QString BookInfoDialog::infoText() const
{
    return _info ? _info->text() : QString();
}

QString BookInfoDialog::chapterText() const
{
    // Read from the view model because the label may show a shortened text. The view model is
    // asked only once the dialog has started.
    return isStarted() ? vm()->chapter() : QString();
}

QString BookInfoDialog::introText() const
{
    return _intro ? _intro->toPlainText() : QString();
}

void BookInfoDialog::applyTheme()
{
    BaseDialog::applyTheme();
    styleLabel(_name, themes::headline5(), themes::colorText());
    styleLabel(_time, themes::caption(), themes::colorTextDisable());
    styleLabel(_info, themes::caption(), themes::colorTextDisable());
    styleLabel(_chapter, themes::caption(), themes::colorTextDisable());
    // The divider has no member of its own and is looked up by the object name given in
    // createChild.
    if (auto *divider = findChild<QWidget *>(QStringLiteral("infoDivider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(themes::colorDivider().name()));
}
