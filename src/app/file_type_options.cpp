// The start window's two settings: the association of report files with this
// program (keys under the classes root, plus the desktop integration that
// makes a Linux desktop honour them) and the mail option (a 32-bit value under
// the per-user key). The check boxes only mirror the key store.
#include <QCheckBox>

#include "app/start_window.h"
#include "platform/desktop_integration.h"

namespace vistel::app {
namespace {

// Closes the access object's current key however the block is left.
struct KeyCloser {
    platform::Registry& registry;
    ~KeyCloser() { registry.CloseKey(); }
};

std::string Std(const QString& s) { return s.toStdString(); }

} // namespace

void TVistel::RegisterFileType() {
    platform::Registry& reg = *m_registry;
    reg.SetRootKey(platform::RootKey::ClassesRoot);
    KeyCloser closer{reg};
    const std::string type = "\\" + Std(m_fileTypeName);
    struct Entry {
        std::string key;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Entry entries[] = {
        {type, {{"", Std(m_fileTypeName)}}},
        {type + "\\DefaultIcon", {{"", Std(m_iconSpec) + ",0"}}},
        // The program path goes in unquoted, as the association has always been written.
        {type + "\\Shell\\Open\\command", {{"", Std(m_exeName) + " \"%1\""}}},
        {"\\" + Std(m_reportExt), {{"", Std(m_fileTypeName)}, {"Content Type", "text/plain"}}},
    };
    for (const auto& entry : entries) {
        reg.CreateKey(entry.key);
        if (!reg.OpenKey(entry.key, false)) continue;
        for (const auto& [name, value] : entry.values) reg.WriteString(name, value);
        reg.CloseKey();
    }
    // On Linux the keys alone open nothing: install the desktop's side too.
    std::string error;
    if (!platform::DesktopIntegration::FromEnvironment().Install(Std(m_exeName), &error)) throw platform::RegistryError(error);
}

void TVistel::UnregisterFileType() {
    platform::Registry& reg = *m_registry;
    reg.SetRootKey(platform::RootKey::ClassesRoot);
    const std::string type = "\\" + Std(m_fileTypeName);
    if (!reg.KeyExists(type)) return;
    reg.DeleteKey(type + "\\Shell\\Open\\command");
    reg.DeleteKey(type + "\\DefaultIcon");
    reg.DeleteKey(type);
    reg.DeleteKey("\\" + Std(m_reportExt));
    platform::DesktopIntegration::FromEnvironment().Uninstall();
}

void TVistel::RefreshAssociation() {
    platform::Registry& reg = *m_registry;
    reg.SetRootKey(platform::RootKey::ClassesRoot);
    if (reg.KeyExists("\\" + Std(m_fileTypeName))) {
        Label1->setToolTip(QStringLiteral("Klick = den automatischen Start für diese Programm deinstallieren!?"));
        m_associated = true;
    } else {
        Label1->setToolTip(QStringLiteral(
            "Klick = den automatischen Start für diese Programm bei Aufruf von \"*.BRP\" Dateien installieren!?"));
        m_associated = false;
    }
    m_updating = true;
    CheckBox2->setChecked(m_associated);
    m_updating = false;
}

void TVistel::LoadMailOption() {
    platform::Registry& reg = *m_registry;
    reg.SetRootKey(platform::RootKey::CurrentUser);
    if (!reg.KeyExists(kOptionsKey)) {
        // First run for this user: the option starts on and the file type is registered.
        reg.CreateKey(kOptionsKey);
        if (reg.OpenKey(kOptionsKey, false)) {
            KeyCloser closer{reg};
            reg.WriteInteger(kMailOptionValue, 1);
        }
        m_mailViewer = true;
        RegisterFileType();
        reg.SetRootKey(platform::RootKey::CurrentUser);
    } else if (reg.OpenKey(kOptionsKey, false)) {
        KeyCloser closer{reg};
        m_mailViewer = reg.ReadInteger(kMailOptionValue) != 0;
    }
    Label2->setToolTip(m_mailViewer ? QStringLiteral("Klick = bei Mail wird diese Programm nicht übertragen!?")
                                    : QStringLiteral("Klick = bei Mail wird diese Programm übertragen!?"));
    m_updating = true;
    CheckBox1->setChecked(m_mailViewer);
    m_updating = false;
}

void TVistel::SaveMailOption() {
    platform::Registry& reg = *m_registry;
    reg.SetRootKey(platform::RootKey::CurrentUser);
    if (!reg.KeyExists(kOptionsKey) || !reg.OpenKey(kOptionsKey, false)) return;
    KeyCloser closer{reg};
    reg.WriteInteger(kMailOptionValue, m_mailViewer ? 1 : 0);
}

void TVistel::CheckBox2Click() {
    if (m_updating) return;
    if (m_associated) {
        UnregisterFileType();
    } else {
        RegisterFileType();
    }
    RefreshAssociation();
}

void TVistel::Label1Click() { CheckBox2->setChecked(!CheckBox2->isChecked()); }

void TVistel::CheckBox1Click() {
    if (m_updating) return;
    m_mailViewer = !m_mailViewer;
    SaveMailOption();
    LoadMailOption();
}

void TVistel::Label2Click() { CheckBox1->setChecked(!CheckBox1->isChecked()); }

} // namespace vistel::app
