#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>

struct xcb_connection_t;

// The code of the Damage extension's notify event on the connection, once the
// extension is set up there; 0 when the server has no Damage.
std::uint8_t setUpDamage(xcb_connection_t *x);

// Times programs from their start until their first window has been drawn, on
// the X server of DISPLAY. It stays connected meanwhile, so the server does not
// reset between two programs.
class WindowTimer
{
public:
    WindowTimer();
    ~WindowTimer();
    WindowTimer(const WindowTimer &) = delete;
    WindowTimer &operator=(const WindowTimer &) = delete;

    // False without an X server that has the Damage extension.
    bool available() const { return m_damageEvent != 0; }

    // Starts the program and returns the milliseconds until its first window
    // has been drawn, or -1 when it drew nothing within 30 s. The program is
    // ended afterwards. environment: added to this process's own.
    double msUntilFirstWindowDrawn(const QString &program, const QStringList &arguments = {},
                                   const QProcessEnvironment &environment = {});

private:
    // Reads every event the server has sent so far, after a round trip.
    void drain();

    xcb_connection_t *m_x = nullptr;
    std::uint8_t m_damageEvent = 0;
};
