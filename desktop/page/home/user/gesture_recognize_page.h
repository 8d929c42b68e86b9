#pragma once

#include "desktop/page/home/user/vm/gesture_recognize_page_vm.h"
#include "widget/page/base_state.h"
#include "widget/route/page_table.h"

class CloseBtn;
class GestureView;
class LoginLink;
class QLabel;

// "/gesture_recognize": a card of 360 x 477 over the hidden window with the pattern pad. Its page
// data is the GesturePageType (verify when none). While unlocking it has no close button.
class GestureRecognizePage : public StateOf<GestureRecognizePageVm>
{
    Q_OBJECT

public:
    explicit GestureRecognizePage(QWidget *parent = nullptr);
    ~GestureRecognizePage() override;

    // The registrations of "/gesture_recognize" (fading in) and "/gesture_verify" (at once).
    static PageDefinition getPage();
    static PageDefinition getVerifyPage();

    GestureView *pad() const { return _pad; }
    QWidget *card() const { return _card; }
    CloseBtn *closeButton() const { return _close; }
    QLabel *titleLabel() const { return _title; }
    QLabel *errorLabel() const { return _error; }
    QWidget *forgetRow() const { return _forgetRow; }
    LoginLink *forgetButton() const { return _forgetButton; }

protected:
    BaseViewModel *createVM() override { return new GestureRecognizePageVm; }
    void initState() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    QWidget *_card = nullptr;
    CloseBtn *_close = nullptr;
    QLabel *_title = nullptr;
    QWidget *_forgetRow = nullptr;
    QLabel *_forgetText = nullptr;
    LoginLink *_forgetButton = nullptr;
    GestureView *_pad = nullptr;
    QLabel *_error = nullptr;
};
