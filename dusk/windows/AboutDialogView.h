#pragma once

#include "noon/widgets/FramelessWindow.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <QStyledItemDelegate>
#include <QStringList>

#include <memory>
#include <vector>

class QListView;

namespace quorin::dusk {

class MenuCommands;
class SegmentedControl;

// The components the program is built with, each with its licence, its project page and the
// shared libraries (file names without their version suffix) through which it is linked; a
// header-only component names none.
class ThirdPartyLicensesModel : public QAbstractListModel {
    Q_OBJECT

public:
    struct Row {
        QString name;
        QString license;
        QString website;
        QStringList libraries;
    };
    enum DataRoles { LibraryName = Qt::UserRole + 1, LibraryLicense, LibraryWebsite };
    Q_ENUM(DataRoles)

    explicit ThirdPartyLicensesModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    [[nodiscard]] static const std::vector<Row>& rows();
    // The row of a shared library's file name ("libssl.so.3"), or -1.
    [[nodiscard]] static int rowOfLibrary(const QString& fileName);
};

// A row of the licences list: the component's name, its licence, and at the right the link icon
// that says a click opens its project page.
class ThirdPartyLicensesDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ThirdPartyLicensesDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QIcon m_linkIcon;
};

// The About window: the general page, the licence agreement, the components' licences and the
// credits, chosen with a segmented control (or the next and previous child keys); Escape closes.
class AboutDialogView : public noon::FramelessWindow {
    Q_OBJECT

public:
    AboutDialogView(MenuCommands* menus, QWidget* parent = nullptr);
    ~AboutDialogView() override;

    [[nodiscard]] SegmentedControl* pageSelector() const;
    [[nodiscard]] int currentPage() const;
    [[nodiscard]] QListView* licensesView() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
