/*
 * Times a program from its start to the first drawing in a window by watching the X server as a
 * second client. The constructor sets up Damage and asks to hear of new windows on the root; a run
 * then puts a damage watch on each window reported and stops the clock at the first damage event.
 * m_damageEvent is set last and doubles as the ready flag, so after a failed set-up it stays 0 and
 * runs return -1. Runs share one event queue, which is why it is emptied between them.
 */
#include "windowtimer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>

std::uint8_t setUpDamage(xcb_connection_t *x)
{
    if (xcb_connection_has_error(x))
        return 0;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present)
        return 0;
    // A client must agree on a version before it uses Damage any further.
    std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    return damage->first_event + XCB_DAMAGE_NOTIFY;
}

WindowTimer::WindowTimer()
{
    int screenNumber = 0;
    m_x = xcb_connect(nullptr, &screenNumber);
    const std::uint8_t damageEvent = setUpDamage(m_x);
    if (damageEvent == 0)
        return;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_x));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    // Every window made on the screen is reported, so a damage watch is on it before it is drawn.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_x, screens.data->root, XCB_CW_EVENT_MASK, &events);
    drain();
    m_damageEvent = damageEvent;
}

WindowTimer::~WindowTimer()
{
    xcb_disconnect(m_x);
}

void WindowTimer::drain()
{
    // The server answers in order, so once this reply is in, every event sent before it can be
    // polled without waiting.
    std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x))
        std::free(event);
}

double WindowTimer::msUntilFirstWindowDrawn(const QString &program, const QStringList &arguments,
                                            const QProcessEnvironment &added)
{
    if (!available())
        return -1;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(added);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double drawnMs = -1;
    pollfd connection{xcb_get_file_descriptor(m_x), POLLIN, 0};
    while (drawnMs < 0 && timer.elapsed() < 30000) {
        xcb_generic_event_t *event = xcb_poll_for_event(m_x);
        if (!event) {
            // At most 100 ms, so that the 30 s limit is checked even when no event comes.
            poll(&connection, 1, 100);
            continue;
        }
        // The top bit only marks events sent by another client.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            xcb_damage_create(m_x, xcb_generate_id(m_x), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            // Without the flush the watch could sit in xcb's buffer while the window is drawn.
            xcb_flush(m_x);
        } else if (type == m_damageEvent) {
            drawnMs = double(timer.nsecsElapsed()) / 1e6;
        }
        std::free(event);
    }
    process.kill();
    process.waitForFinished();
    // What the ended program's windows still reported belongs to no later run.
    drain();
    return drawnMs;
}
