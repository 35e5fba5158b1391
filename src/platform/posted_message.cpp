/*
 * Carries a message number and two integer parameters through Qt's event queue as one custom event
 * type, and lets a receiver recognise such events by that type.
 */
#include "platform/posted_message.h"

#include <QCoreApplication>

namespace vistel::platform {

PostedMessageEvent::PostedMessageEvent(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

QEvent::Type PostedMessageEvent::EventType() {
    // A function-local static, so registration happens on the first call only and every later call
    // returns the same type.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject* receiver, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (receiver == nullptr || QCoreApplication::instance() == nullptr) return false;
    // Qt takes ownership of the event and drops it if the receiver dies first.
    QCoreApplication::postEvent(receiver, new PostedMessageEvent(message, wParam, lParam));
    return true;
}

const PostedMessageEvent* AsPostedMessage(const QEvent* event) noexcept {
    // The check is by type alone, so every event of the registered type is treated as a
    // PostedMessageEvent.
    if (event == nullptr || event->type() != PostedMessageEvent::EventType()) return nullptr;
    return static_cast<const PostedMessageEvent*>(event);
}

void ProcessMessages() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

} // namespace vistel::platform
