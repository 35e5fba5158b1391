/*
 * Checks that posting a numbered message with two integer parameters to a QObject queues it rather
 * than delivering it. The receiver sees nothing until the event loop runs, then gets the messages
 * in posting order. Posting to null, or to an object deleted before delivery, does no harm.
 */
#include "platform/posted_message.h"
#include "test_app.h"

#include <QGuiApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <vector>

namespace vistel::platform {
namespace {

struct Received {
    std::uint32_t message;
    std::intptr_t wParam;
    std::intptr_t lParam;
};

class Receiver : public QObject {
public:
    std::vector<Received> got;
    bool event(QEvent* e) override {
        // AsPostedMessage gives null for any other event, so those fall through to the base
        // handler.
        if (const auto* m = AsPostedMessage(e)) {
            got.push_back({m->message(), m->wParam(), m->lParam()});
            return true;
        }
        return QObject::event(e);
    }
};

TEST(PostedMessage, ArrivesOnlyAfterTheEventLoopRunsAndInOrder) {
    App();
    Receiver receiver;
    EXPECT_TRUE(PostMessage(&receiver, WM_USER + 1, 3, 0));
    EXPECT_TRUE(PostMessage(&receiver, WM_USER, 45, 7));
    EXPECT_TRUE(receiver.got.empty()); // posted, not sent
    ProcessMessages();
    ASSERT_EQ(receiver.got.size(), 2u);
    // WM_USER + 1 was posted first and arrives first, so delivery keeps posting order rather than
    // sorting by code; the expected codes show WM_USER as 0x0400.
    EXPECT_EQ(receiver.got[0].message, 0x0401u);
    EXPECT_EQ(receiver.got[0].wParam, 3);
    EXPECT_EQ(receiver.got[1].message, 0x0400u);
    EXPECT_EQ(receiver.got[1].wParam, 45);
    EXPECT_EQ(receiver.got[1].lParam, 7);
}

TEST(PostedMessage, NullReceiverAndDeletedReceiverAreHarmless) {
    App();
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 1, 0));
    auto* receiver = new Receiver;
    PostMessage(receiver, WM_USER, 1, 0);
    delete receiver; // its queued event is dropped with it
    ProcessMessages();
    QEvent other(QEvent::User);
    // A plain user event of the same kind is not taken for a posted message.
    EXPECT_EQ(AsPostedMessage(&other), nullptr);
}

} // namespace
} // namespace vistel::platform
