#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <memory>

namespace quorin::dusk {

class InterfaceSettings;

// Finds the interface's translations (compiled ".qm" files named by their language code) in a
// folder, offers them as a list model and switches the language by installing two translators:
// the program's own and Qt's ("qtbase"). It keeps the language setting in step with the
// translation actually installed.
class TranslationManager : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(
        QStringList availableTranslations READ availableTranslations NOTIFY availableTranslationsChanged)
    Q_PROPERTY(QString currentTranslation READ currentTranslation WRITE setCurrentTranslation NOTIFY
                   currentTranslationChanged)
    Q_PROPERTY(
        QString sourceDirectory READ sourceDirectory WRITE setSourceDirectory NOTIFY sourceDirectoryChanged)
    Q_PROPERTY(int rowCount READ count NOTIFY rowCountChanged)

public:
    static constexpr int TranslationRole = Qt::UserRole + 1;

    explicit TranslationManager(InterfaceSettings& settings, QObject* parent = nullptr);
    ~TranslationManager() override;

    // Takes the language setting as the current code and scans the folder "translations" beside
    // the program when it is not the folder already scanned.
    void initFromSettings();

    [[nodiscard]] QStringList availableTranslations() const;
    [[nodiscard]] QString currentTranslation() const;
    [[nodiscard]] QString sourceDirectory() const;
    [[nodiscard]] int count() const;

    // The requested code when available, else the system locale's, else "en_US", else the first
    // available one; empty when there is none.
    [[nodiscard]] QString bestTranslation(const QString& requested) const;

    [[nodiscard]] static QString nativeLanguageName(const QString& code);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

public slots:
    void setSourceDirectory(const QString& directory);
    void setCurrentTranslation(const QString& code);

signals:
    void availableTranslationsChanged();
    void sourceDirectoryChanged();
    void currentTranslationChanged();
    void rowCountChanged();

private:
    void takeSourceDirectory(const QString& directory);
    void rescan();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
