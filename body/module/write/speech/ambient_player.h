#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class AmbientOutput;

// One ambient sound of a group, looped on its own output.
class AmbientPlayer : public QObject
{
    Q_OBJECT

public:
    AmbientPlayer(
        QString group, QString name, std::unique_ptr<AmbientOutput> output, QObject *parent = nullptr);
    ~AmbientPlayer() override;

    const QString &group() const { return _group; }
    const QString &name() const { return _name; }
    bool isPlaying() const { return _playing; }
    double volume() const { return _volume; }

    // Starts the sound at the volume (clamped to 0…1); raises for a sound the program does not have.
    void play(double volume);
    void setVolume(double volume);
    void stop();
    // Stops the sound and lets go of the output; the player plays no more.
    QCoro::Task<void> release();

private:
    QString _group;
    QString _name;
    std::unique_ptr<AmbientOutput> _output;
    double _volume = 1;
    bool _playing = false;
};
