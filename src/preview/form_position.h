#pragma once
// TFormPosition: saves a window's placement (normal rectangle, minimised and
// maximised positions, show state, flags) as ten integers, in a section of
// an INI file or below a key of the key store, and puts it back.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace vistel::preview {

enum class HKeys {
    kHKEY_CLASSES_ROOT,
    kHKEY_CURRENT_USER,
    kHKEY_LOCAL_MACHINE,
    kHKEY_USERS,
    kHKEY_CURRENT_CONFIG,
    kHKEY_DYN_DATA
};

// The ten stored values, in the order they are read and written.
struct WindowPlacement {
    std::int32_t flags = 0;
    std::int32_t showCmd = 1; // 1 normal, 2 minimised, 3 maximised
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0; // normal rectangle, right/bottom exclusive
};

// The window side: reading and applying a placement. The default works on a
// QWidget; tests may replace it.
WindowPlacement ReadPlacement(const QWidget& window);
void ApplyPlacement(QWidget& window, const WindowPlacement& placement);

class TFormPosition : public QObject {
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(TFormPosition* sender, bool isBox, const QString& message)>;

    explicit TFormPosition(QWidget* owner);

    QString IniFileName;
    QString Bereich;          // section or subkey; the owner's object name by default
    bool SaveToINI = true;
    bool SaveNewKey = false;
    QString RegPath;
    HKeys REG_RootKey = HKeys::kHKEY_LOCAL_MACHINE;
    bool REG_CanCreate = false;
    ErrorHandler OnError;

    virtual void SavePosition();
    virtual void RestorePosition();

    // The names of the stored values in table order.
    static const char* const kValueNames[10];

private:
    struct Store;
    bool Prepare(Store& store);
    std::int32_t ReadValue(Store& store, const char* name, std::int32_t defaultValue);
    void WriteValue(Store& store, const char* name, std::int32_t value);
    void ReportError(bool isBox, const QString& text);

    QWidget* m_owner;
};

} // namespace vistel::preview
