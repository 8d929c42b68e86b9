#pragma once

#include "widget/dialog/standard_dialog.h"

class QLabel;
class SimpleRichText;

// A yes/no question: title, message (plain or simple rich text) and an optional picture.
class ConfirmDialog : public StandardDialog
{
    Q_OBJECT

public:
    struct Content
    {
        QString title = {};
        QString content = {};
        bool richText = false;
        QString imagePath = {};
        int maxWidth = 360;
    };

    ConfirmDialog(Content content, StandardDialogOptions standard = {}, QWidget *parent = nullptr);

    // A confirmation whose confirm button uses the theme's error colour.
    static ConfirmDialog *danger(
        const QString &title, const QString &content, const QString &btnConfirm = QStringLiteral("确定"));

    // show() with none turned into false.
    QCoro::Task<bool> showSafe();

    void onConfirm() override { dismiss(true); }
    void onCancel() override { dismiss(false); }

    QLabel *titleLabel() const { return _titleLabel; }
    // The plain message, or none for a rich-text one.
    QLabel *contentLabel() const { return _contentLabel; }
    // The rich-text message, or none for a plain one.
    SimpleRichText *richContent() const { return _richContent; }

protected:
    QWidget *createBody() override;
    void applyTheme() override;

private:
    Content _content;
    QLabel *_titleLabel = nullptr;
    QLabel *_contentLabel = nullptr;
    SimpleRichText *_richContent = nullptr;
};

// A one-button notice: no cancel button, so Space and Enter confirm.
class PromptDialog : public ConfirmDialog
{
    Q_OBJECT

public:
    PromptDialog(Content content, QString btnConfirm = QStringLiteral("确定"),
        std::optional<bool> barrierDismissible = {}, QWidget *parent = nullptr);
};
