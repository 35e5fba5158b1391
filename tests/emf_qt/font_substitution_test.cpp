/*
 * Checks that SubstituteFace maps page face names, regardless of case, to Liberation faces, falls
 * back by the pitch-and-family byte for unknown names, and that Qt's font database really resolves
 * the substitute.
 */
#include "emf_qt/font_substitution.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace vistel::emf_qt {
namespace {

// Qt's font lookups need a QGuiApplication; argc and argv are static because the application keeps
// references to them.
void FontApp() {
    static int argc = 1;
    static char name[] = "font_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole test program
}

TEST(FontSubstitution, PageFacesResolveToMetricCompatibleFaces) {
    if (!QCoreApplication::instance()) FontApp();
    struct Case {
        const char* face;
        std::uint8_t pitchAndFamily;
        const char* expected;
    };
    // The byte's high nibble is the family: 0x10 roman gives serif, 0x30 modern gives mono; an
    // empty name falls to sans.
    const Case cases[] = {
        {"MS Sans Serif", 0, "Liberation Sans"}, {"Arial", 0, "Liberation Sans"},
        {"arial", 0, "Liberation Sans"},         {"Times New Roman", 0, "Liberation Serif"},
        {"Courier New", 0, "Liberation Mono"},   {"No Such Face", 0x12, "Liberation Serif"},
        {"No Such Face", 0x31, "Liberation Mono"}, {"", 0, "Liberation Sans"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteFace(QString::fromLatin1(c.face), c.pitchAndFamily).toStdString(), c.expected) << c.face;
    }
    // The substitute is really there, so "MS Sans Serif" does not fall to another face.
    QFont font(SubstituteFace(QStringLiteral("MS Sans Serif")));
    EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Sans");
}

} // namespace
} // namespace vistel::emf_qt
