#pragma once

#include <QCoroTask>
#include <QStringList>

class HomePictureStage;
class SingleInstance;

// What the program does once the application object exists and this is the only instance: the
// life cycle and the assembly, the first start-up steps, the window and the caret plug-in. A
// failure on the way shows the start-up failure screen with the stage it stopped at. The picture of
// the home page shown before Qt (`picture`, when there is one) goes once the window has painted its
// first frame, or when start-up fails.
class ProgramStart
{
public:
    static QCoro::Task<> run(
        QStringList arguments, SingleInstance *single, HomePictureStage *picture = nullptr);
};
