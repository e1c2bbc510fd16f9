#pragma once
// A private Xvfb and an xcb connection to it that hears top-level windows come and go and can
// ask for their damage events. The benches that watch the program's pixels build on it.
#include "bench_process.h"
#include <QByteArray>
#include <cstdlib>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace quillet::bench {

class DamageServer {
public:
    DamageServer(const char* bench, const char* geometry) {
        xvfb_ = startXvfb(bench, geometry, display_);
        connection_ = xcb_connect(display_.constData(), nullptr);
        if (xcb_connection_has_error(connection_)) fail(bench, QStringLiteral("can't reach Xvfb"));
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present) fail(bench, QStringLiteral("the X server has no Damage"));
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(connection_,
                                            xcb_damage_query_version(connection_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~DamageServer() {
        xcb_disconnect(connection_);
        stop(xvfb_);
    }
    DamageServer(const DamageServer&) = delete;
    DamageServer& operator=(const DamageServer&) = delete;

    const QByteArray& display() const { return display_; }

protected:
    pid_t xvfb_ = -1;
    QByteArray display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
};

} // namespace quillet::bench
