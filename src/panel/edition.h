#pragma once
// The two editions of the panel as data: their texts and the few switches in
// which their behaviour differs. Everything else is one code path.
#include "platform/window.h"

#include <QString>
#include <QStringList>

namespace panel {

struct Edition {
    enum class Id { Chinese, English };
    Id id = Id::Chinese;

    // Behaviour switches.
    bool portToggle = false;  // one button opens and closes by turns
    bool modeButtons = false; // potentiometer and host mode buttons exist
    bool replaySends = false; // a replay puts its rows on the serial line
    int speedFactorMs = 0;    // milliseconds per speed step below 21

    // Status texts (the colon is the full-width one throughout).
    QString statusStart;
    QString statusPortOpened;
    QString statusPortClosed;
    QString statusRunOpen, statusRunClosed;
    QString statusStopOpen, statusStopClosed;

    // The English port button's captions after an opening / closing click.
    QString captionOpened;
    QString captionClosed;

    // Messages.
    QString memoryFull;
    QString runEnded;
    QString saveFailed;
    QString importTitle;

    // Action table titles.
    QStringList servoTitles;
    QString rowTitlePrefix;

    static const Edition &Chinese();
    static const Edition &English();
};

// The window description of an edition: the window's settings and every
// control of that edition with its place, size, text at load and focus flag.
platform::WindowDesc WindowDescription(const Edition &edition);

// The help text, the same in both editions: seven lines joined by CR LF.
QString HelpText();

} // namespace panel
