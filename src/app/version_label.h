#pragma once
// TVersionLabel: a label showing one entry of a program file's version-info
// block (a string such as the file version, or the file flags). It recomputes
// its text whenever one of its version properties changes; every failure
// becomes a label text, none is raised.

#include <QLabel>
#include <QString>

namespace vistel::app {

enum class TVersionResources {
    vrCompanyName,
    vrFileDescription,
    vrFileVersion,
    vrInternalName,
    vrLegalCopyright,
    vrOriginalFilename,
    vrProductName,
    vrProductVersion,
    vrComments,
    vrFlags,
};

// The look-up key and the prefix each entry sets.
QString VersionResourceKeyOf(TVersionResources resource);
QString InfoPrefixOf(TVersionResources resource);

class TVersionLabel : public QLabel {
    Q_OBJECT
public:
    explicit TVersionLabel(QWidget* parent = nullptr);

    TVersionResources VersionResource() const { return m_resource; }
    void SetVersionResource(TVersionResources resource);
    const QString& VersionResourceKey() const { return m_key; }
    void SetVersionResourceKey(const QString& key);
    const QString& InfoPrefix() const { return m_prefix; }
    void SetInfoPrefix(const QString& prefix);
    bool ShowInfoPrefix() const { return m_showPrefix; }
    void SetShowInfoPrefix(bool show);
    const QString& LangCharset() const { return m_langCharset; }
    void SetLangCharset(const QString& code);
    const QString& Filename() const { return m_filename; }
    void SetFilename(const QString& file);
    // The caption after the last refresh.
    const QString& InfoString() const { return m_infoString; }
    // While designing (never in the running program) the text is a placeholder.
    void SetDesigning(bool designing);

    void RefreshInfo();

private:
    QString ComputeText();

    TVersionResources m_resource = TVersionResources::vrFileVersion;
    QString m_key = QStringLiteral("FileVersion");
    QString m_prefix = QStringLiteral("File Version:");
    bool m_showPrefix = true;
    QString m_langCharset = QStringLiteral("-1");
    QString m_filename;
    QString m_infoString;
    bool m_designing = false;
};

} // namespace vistel::app
