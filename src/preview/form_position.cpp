/*
 * Saves and restores a window's placement as ten integers named by kValueNames, kept in an INI
 * section or under a registry key. Each save or restore first builds a Store through Prepare,
 * which picks the INI file or the key path from the public settings. It then reads or writes the
 * values one by one and hands the placement to ApplyPlacement or takes it from ReadPlacement.
 * Errors go to OnError when that is set, and otherwise appear as a message box when marked as box
 * errors.
 */
#include "preview/form_position.h"

#include <QMessageBox>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/ini_file.h"
#include "platform/key_store.h"

namespace vistel::preview {

const char* const TFormPosition::kValueNames[10] = {
    "PosiFlags",   "PosiShowCmd", "PosiMinPosX",  "PosiMinPosY",  "PosiMaxPosX",
    "PosiMaxPosY", "PosiNormPosL", "PosiNormPosT", "PosiNormPosR", "PosiNormPosB"};

namespace {

// Index i must be 0 to 9. The order matches kValueNames and kDefaults.
std::int32_t* Field(WindowPlacement& p, int i) {
    std::int32_t* fields[10] = {&p.flags, &p.showCmd, &p.minX, &p.minY, &p.maxX,
                                &p.maxY,  &p.left,    &p.top,  &p.right, &p.bottom};
    return fields[i];
}

// Only showCmd has a non-zero default: 1, meaning normal.
constexpr std::int32_t kDefaults[10] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

WindowPlacement ReadPlacement(const QWidget& window) {
    WindowPlacement p;
    // 2 means minimised, 3 maximised, and 1 anything else.
    p.showCmd = window.isMinimized() ? 2 : window.isMaximized() ? 3 : 1;
    // The normal rectangle survives maximising and minimising.
    const QRect r = window.isVisible() ? window.normalGeometry() : window.geometry();
    // An invalid rectangle falls back to the current geometry.
    const QRect n = r.isValid() ? r : window.geometry();
    p.left = n.left();
    p.top = n.top();
    // Right and bottom are exclusive: left 10 with width 300 gives right 310.
    p.right = n.left() + n.width();
    p.bottom = n.top() + n.height();
    return p;
}

void ApplyPlacement(QWidget& window, const WindowPlacement& p) {
    window.setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    if (p.showCmd == 2) window.setWindowState(window.windowState() | Qt::WindowMinimized);
    else if (p.showCmd == 3) window.setWindowState(window.windowState() | Qt::WindowMaximized);
    else window.setWindowState(window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

struct TFormPosition::Store {
    std::optional<platform::IniFile> ini;
    QString keyPath; // registry: RegPath with its trailing backslash + Bereich
};

TFormPosition::TFormPosition(QWidget* owner) : QObject(owner), m_owner(owner) {
    // Bereich starts as the owner's object name and stays empty when there is no owner.
    if (owner) Bereich = owner->objectName();
}

void TFormPosition::ReportError(bool isBox, const QString& text) {
    if (OnError) {
        OnError(this, isBox, text);
        return;
    }
    // Without a handler, errors not marked for a box are dropped.
    if (isBox) QMessageBox::warning(nullptr, QStringLiteral("Error"), text);
}

bool TFormPosition::Prepare(Store& store) {
    if (SaveToINI) {
        // A blank name stops Prepare. Whether the file exists is not checked here.
        if (IniFileName.trimmed().isEmpty()) {
            ReportError(true, QStringLiteral("INI - Datei existiert nicht!"));
            return false;
        }
        store.ini.emplace(IniFileName.toStdString());
        return true;
    }
    if (RegPath.trimmed().isEmpty()) {
        ReportError(true, QStringLiteral("Registrystring erwartet!"));
        return false;
    }
    QString path = RegPath;
    // The backslash is added only when missing, so RegPath with or without a trailing backslash
    // gives the same key path.
    if (!path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('\\');
    store.keyPath = path + Bereich;
    return true;
}

namespace {
platform::RootKey ToRootKey(HKeys k) {
    switch (k) {
    case HKeys::kHKEY_CLASSES_ROOT: return platform::RootKey::ClassesRoot;
    case HKeys::kHKEY_CURRENT_USER: return platform::RootKey::CurrentUser;
    case HKeys::kHKEY_LOCAL_MACHINE: return platform::RootKey::LocalMachine;
    case HKeys::kHKEY_USERS: return platform::RootKey::Users;
    case HKeys::kHKEY_CURRENT_CONFIG: return platform::RootKey::CurrentConfig;
    case HKeys::kHKEY_DYN_DATA: return platform::RootKey::DynData;
    }
    // Reached only for values outside the enumerators.
    return platform::RootKey::LocalMachine;
}
} // namespace

std::int32_t TFormPosition::ReadValue(Store& store, const char* name, std::int32_t defaultValue) {
    std::int32_t result = defaultValue;
    if (store.ini) {
        result = store.ini->ReadInteger(Bereich.toStdString(), name, defaultValue);
    } else {
        try {
            platform::Registry reg(ToRootKey(REG_RootKey));
            if (!reg.OpenKey(store.keyPath.toStdString(), REG_CanCreate))
                throw platform::RegistryError("Konnte Daten für '" + std::string(name) + "' nicht holen");
            result = reg.ReadInteger(name);
            reg.CloseKey();
        } catch (const std::exception& e) {
            ReportError(false, QString::fromStdString(e.what()));
            result = defaultValue;
        }
    }
    // Writes the default back whenever the result equals it, including when that value was already
    // stored.
    if (SaveNewKey && result == defaultValue) WriteValue(store, name, defaultValue);
    return result;
}

void TFormPosition::WriteValue(Store& store, const char* name, std::int32_t value) {
    try {
        if (store.ini) {
            store.ini->WriteInteger(Bereich.toStdString(), name, value);
            return;
        }
        platform::Registry reg(ToRootKey(REG_RootKey));
        if (!reg.OpenKey(store.keyPath.toStdString(), REG_CanCreate))
            throw platform::RegistryError("Konnte Daten für '" + std::string(name) + "' nicht setzen");
        reg.WriteInteger(name, value);
        reg.CloseKey();
    } catch (const std::exception& e) {
        // A placement that cannot be stored is reported and the window goes
        // on closing; the remaining values are still tried.
        ReportError(true, QString::fromStdString(e.what()));
    }
}

void TFormPosition::RestorePosition() {
    Store store;
    if (!Prepare(store)) return;
    WindowPlacement p;
    for (int i = 0; i < 10; ++i) *Field(p, i) = ReadValue(store, kValueNames[i], kDefaults[i]);
    // A maximised placement is restored as a normal one.
    if (p.showCmd == 3) p.showCmd = 1;
    // When the right edge is not past the left, as with the all-zero defaults, nothing is applied.
    if (p.right > p.left && m_owner) ApplyPlacement(*m_owner, p);
}

void TFormPosition::SavePosition() {
    Store store;
    if (!Prepare(store)) return;
    if (!m_owner) return; // no window, no placement: nothing is written
    WindowPlacement p = ReadPlacement(*m_owner);
    // ReadPlacement leaves flags and the minimised and maximised positions at zero, so those
    // values are written as zero.
    for (int i = 0; i < 10; ++i) WriteValue(store, kValueNames[i], *Field(p, i));
}

} // namespace vistel::preview
