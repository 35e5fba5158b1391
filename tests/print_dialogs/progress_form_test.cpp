/*
 * Tests the print progress dialog against a fake progress source. Each posted user message makes
 * the form read the source's current percentage, and the label and gauge change only on multiples
 * of five. Post sets the source's value before posting and then flushes the form's posted events,
 * so each check sees the result at once. Pressing the cancel button sets the source's flag and
 * leaves the window visible.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/posted_message.h"
#include "print_dialogs/progress_form.h"

namespace vistel::print {
namespace {

// Fake source: the form reads the percentage through Progress and reports the cancel button
// through RequestCancel, so the test can inspect both fields directly.
struct Source : ProgressSource {
    int progress = 0;
    bool cancelled = false;
    int Progress() const override { return progress; }
    void RequestCancel() override { cancelled = true; }
};

void Post(TQRProgressForm& form, Source& source, int percent) {
    source.progress = percent;
    platform::PostMessage(&form, platform::WM_USER, percent, 0);
    QCoreApplication::sendPostedEvents(&form);
}

TEST(ProgressForm, ShowsMultiplesOfFiveOnly) {
    Source source;
    TQRProgressForm form(&source);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Druck läuft!"));
    Post(form, source, 45);
    EXPECT_EQ(form.Info()->text(), QStringLiteral("45%  erstellt"));
    EXPECT_EQ(form.Gauge()->value(), 45);
    // 7 and 43 are not multiples of five, so the label and gauge keep showing 45.
    for (int p : {7, 43}) {
        Post(form, source, p);
        EXPECT_EQ(form.Info()->text(), QStringLiteral("45%  erstellt")) << p;
        EXPECT_EQ(form.Gauge()->value(), 45);
    }
    Post(form, source, 100);
    EXPECT_EQ(form.Info()->text(), QStringLiteral("100%  erstellt"));
    EXPECT_EQ(form.Gauge()->value(), form.Gauge()->maximum());
}

TEST(ProgressForm, ReadsThePrintersFieldNotTheMessage) {
    Source source;
    TQRProgressForm form(&source);
    source.progress = 20;
    // The message carries 55, but the gauge must show 20, the source's value.
    platform::PostMessage(&form, platform::WM_USER, 55, 0);
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_EQ(form.Gauge()->value(), 20);
}

TEST(ProgressForm, CancelSetsTheFlagAndTheWindowStays) {
    Source source;
    TQRProgressForm form(&source);
    form.show();
    EXPECT_EQ(form.CancelButton()->text(), QStringLiteral("Be&enden"));
    form.CancelButton()->click();
    EXPECT_TRUE(source.cancelled);
    EXPECT_TRUE(form.isVisible());
}

} // namespace
} // namespace vistel::print
