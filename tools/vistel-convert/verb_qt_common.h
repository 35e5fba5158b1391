#pragma once
// What the Qt verbs share: a GUI application for the length of one verb.

#include <QGuiApplication>

#include <memory>

namespace vistel::convert {

// A QGuiApplication when none runs yet (nullptr when one does). Without a
// display and without QT_QPA_PLATFORM the offscreen platform is used, so the
// tool works on servers.
std::unique_ptr<QGuiApplication> EnsureGuiApplication();

} // namespace vistel::convert
