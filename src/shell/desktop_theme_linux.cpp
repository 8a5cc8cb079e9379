#include "shell/desktop_theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace lumistrip {
namespace {

// The portal's color-scheme, when a running portal answers in time.
std::optional<unsigned> portal_color_scheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Starting a portal that is not running can take seconds; the palette
    // answers well enough then.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, PORTAL_WAIT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // Read wraps the value in one variant more than its signature says.
    QVariant value = reply.arguments().first();
    for (int depth = 0; depth < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const unsigned scheme = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return scheme;
}

}  // namespace

std::optional<bool> desktop_prefers_dark() {
    if (const std::optional<bool> dark = dark_from_color_scheme(portal_color_scheme())) return dark;
    // Desktops without the portal's setting: their Qt theme colours the palette.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace lumistrip
