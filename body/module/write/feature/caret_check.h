#pragma once

#include <QCoroTask>

// The caret test of the features that work at the caret: gives the editor's content field the
// keyboard and answers whether it has it; without it the toast "请激活光标再操作！".
QCoro::Task<bool> caretReady();
