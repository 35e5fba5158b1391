#pragma once
// Window messages as posted Qt events. A sender posts a message number with
// its two parameters to a receiver object; the receiver sees one
// PostedMessageEvent in its event() handler after the sender has returned to
// the event loop. Message numbers follow the desktop convention: the first
// number free for applications is WM_USER (0x0400).

#include <QEvent>
#include <QObject>
#include <cstdint>

namespace vistel::platform {

inline constexpr std::uint32_t WM_USER = 0x0400;

class PostedMessageEvent final : public QEvent {
public:
    PostedMessageEvent(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

    // The event type shared by all posted messages, registered once per process.
    static QEvent::Type EventType();

    std::uint32_t message() const noexcept { return m_message; }
    std::intptr_t wParam() const noexcept { return m_wParam; }
    std::intptr_t lParam() const noexcept { return m_lParam; }

private:
    std::uint32_t m_message;
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
};

// Queues the message for receiver; returns false (and posts nothing) when
// receiver is null or no application object exists to deliver it.
bool PostMessage(QObject* receiver, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

// The posted message carried by event, or null when event is something else.
const PostedMessageEvent* AsPostedMessage(const QEvent* event) noexcept;

// Lets pending user-interface events be handled once (the message pump that
// long operations run between their steps).
void ProcessMessages();

} // namespace vistel::platform
