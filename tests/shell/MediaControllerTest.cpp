// The media store's controller and model and the account controller, over a System whose media
// manager talks to the loopback media store, and whose account client feeds the avatar download
// from a loopback HTTPS server.
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/SearchProxyModel.h"
#include "support/ImageHeaders.h"
#include "support/MediaStoreServer.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

#include "engine/Engine.h"
#include "foundation/util/ImageBudget.h"
#include "online/MediaManager.h"
#include "online/MediaManagerImpl.h"
#include "online/OnlineConfiguration.h"
#include "online/QuorinIdManager.h"
#include "system/SystemImpl.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardItemModel>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using foundation::HttpError;

// Builds one media record as the store serves it. The French translation is added only when a text
// is given, so a record made with two arguments has an English label alone. The fixed price of 5
// is what the PriceRole check expects later.
json recordOf(const std::string& id, const std::string& label, const std::string& french = {}) {
    json translations{{"en", {{"label", label}, {"description", ""}}}};
    if (!french.empty()) {
        translations["fr"] = {{"label", french}, {"description", ""}};
    }
    return {{"id", id}, {"price", 5}, {"translations", translations}, {"type", "slns"}};
}

// Runs the System's tick and Qt's event loop until `done` holds; false after the deadline.
bool runUntil(dawn::System& system, const std::function<bool()>& done) {
    // The steady clock keeps the 30-second limit independent of changes to the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        // The deadline is looked at only after done() came back false, so a condition that already
        // holds returns true without a single tick.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        system.update(0.0);
        QApplication::processEvents();
        // processEvents() leaves deferred deletes undelivered when no event loop is running, so
        // objects released with deleteLater() would live on. Tests that wait for replies to be
        // freed depend on this flush.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Fixture with a loopback store, a System pointed at it and the account controller that the media
// controller uses. Members are destroyed in reverse order: the account controller goes before the
// System whose id manager it points to, and the System before its directories and the server.
class MediaStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_store.isRunning());
        // 35 records are more than one page: the tests expect 30 rows from a search and the other
        // 5 from the next page. The ids run from media-100 to media-134, so all have the same
        // number of digits.
        for (int index = 0; index < 35; ++index) {
            const std::string id = "media-" + std::to_string(100 + index);
            m_store.addMedia(recordOf(id, "Chair " + std::to_string(index), "Chaise " + std::to_string(index)).dump(),
                             "package");
        }
        // Starts from the defaults and replaces the store's address, so that searches reach the
        // loopback server, and the two timeouts, so that a stuck request ends well before
        // runUntil() gives up after 30 seconds.
        dawn::OnlineConfiguration online = dawn::OnlineConfiguration::defaults();
        online.mediaStore = m_store.baseUrl();
        online.connectTimeout = std::chrono::seconds(2);
        online.readTimeout = std::chrono::seconds(5);
        m_system = std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporary.path(),
                                                      &dawn::SystemImpl::makeHeadlessEngine, online);
    }

    // The account controller is kept in the fixture because the media controller receives a raw
    // pointer to it. A second call replaces it, so a controller from an earlier call must be gone
    // by then. Controllers held by a test body are destroyed before the fixture's members.
    std::unique_ptr<MediaController> makeController(const QString& language = "en_US") {
        m_account = std::make_unique<QuorinIdController>(&m_system->idManager());
        return std::make_unique<MediaController>(m_account.get(), m_system.get(), language);
    }

    // The searches the store received, once every request sent so far has been answered.
    [[nodiscard]] std::size_t searches() {
        // The wait needs pendingRequests(), which is reached through the implementation class. The
        // cast is to a reference, so a manager of another class would throw std::bad_cast rather
        // than give a null pointer.
        auto& impl = dynamic_cast<dawn::MediaManagerImpl&>(m_system->mediaManager());
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one. After a timeout the count is still returned, but the test is already
        // marked as failed.
        EXPECT_TRUE(runUntil(*m_system, [&] { return impl.pendingRequests() == 0; }));
        // Counts requests for the search path alone; suggestions have a path of their own and do
        // not disturb the number.
        return m_store.count("GET", "/api/medias");
    }

    [[nodiscard]] dawn::MediaManager& manager() { return m_system->mediaManager(); }

    // Tells the controller what the media manager would.
    template <typename Operation, typename... Arguments> void tell(Operation operation, const Arguments&... arguments) {
        // Goes straight to the observers, so a test can stage a download or purchase result
        // without the store taking part. The arguments arrive here as const references, which is
        // why callers wrap the sender in std::ref: the wrapper still converts to a non-const
        // reference.
        manager().notify(operation, arguments...);
    }

    test::MediaStoreServer m_store;
    test::TempDir m_data;
    test::TempDir m_temporary;
    std::unique_ptr<dawn::SystemImpl> m_system;
    std::unique_ptr<QuorinIdController> m_account;
};

TEST_F(MediaStore, SearchesPagesAndCoversFillTheModel) {
    auto controller = makeController();
    MediaStoreModel& model = *controller->mediaStoreModel();
    // In Fatal mode the tester aborts the run as soon as the model's signals and its contents
    // disagree, so each change made below is also checked for consistent row notifications. The
    // proxy gets a tester of its own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(controller->proxyModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // searchDone is overloaded; the empty qOverload<> picks the signal without arguments.
    QSignalSpy done(controller.get(), qOverload<>(&MediaController::searchDone));
    // Key 1 is English and key 3 is French, as the next test shows. The starting sort order of 3
    // matters further down, where setting 3 again must count as no change.
    EXPECT_EQ(controller->storeLanguage().key, 1);
    EXPECT_EQ(controller->sortOrder(), 3);

    controller->search();
    ASSERT_TRUE(runUntil(*m_system, [&] { return done.count() == 1; }));
    EXPECT_EQ(model.rowCount(), 30);
    const QModelIndex first = model.index(0, 0);
    EXPECT_TRUE(first.data().toString().startsWith("Chair "));
    // rfind with position 0 works as a starts-with test. If the role held no id, value_or() gives
    // an empty one, so the check fails instead of throwing.
    EXPECT_EQ(identifierOf<dawn::MediaId>(first.data(ArchetypeIdRole)).value_or(dawn::MediaId()).uuid.rfind("media-", 0), 0U);
    EXPECT_EQ(first.data(MediaStoreModel::PriceRole).toInt(), 5);
    // Records without a cover address get the closed icon as their cover.
    ASSERT_TRUE(runUntil(*m_system, [&] { return !model.index(29, 0).data(MediaStoreModel::CoverRole).value<QPixmap>().isNull(); }));
    EXPECT_EQ(model.index(0, 0).data(MediaStoreModel::CoverRole).value<QPixmap>().size(), QSize(100, 100));

    // The next page adds to the list.
    const std::size_t before = searches();
    controller->nextPage();
    // 30 rows from the first page and the remaining 5 of the 35 records.
    ASSERT_TRUE(runUntil(*m_system, [&] { return model.rowCount() == 35; }));
    EXPECT_EQ(searches(), before + 1);

    // The same sort order or type filter again searches nothing; another one empties the list
    // first and searches again.
    controller->setSortOrder(3);
    controller->setTypeFilter(0);
    EXPECT_EQ(searches(), before + 1);
    // The spy is created after the paging, so it counts just the removal caused by the new sort
    // order.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    controller->setSortOrder(0);
    // These two checks run before the event loop gets another turn, which shows that the list is
    // emptied inside setSortOrder() and not when the answer arrives. The 35 rows leave in one
    // removal.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    // The second searchDone belongs to the re-sorted search; loading the next page did not raise
    // one. Had it done so, this wait would end at once with an empty list and the row count below
    // would fail.
    ASSERT_TRUE(runUntil(*m_system, [&] { return done.count() == 2; }));
    EXPECT_EQ(model.rowCount(), 30);
    // The last request recorded is the new search, and sort order 0 appears in its address as
    // price-asc.
    EXPECT_NE(m_store.requests().back().target.find("sort=price-asc"), std::string::npos) << m_store.requests().back().target;
}

TEST_F(MediaStore, AFrenchInterfaceSearchesAndShowsFrench) {
    auto controller = makeController("fr_FR");
    EXPECT_EQ(controller->storeLanguage().key, 3);
    QSignalSpy done(controller.get(), qOverload<>(&MediaController::searchDone));
    controller->search();
    ASSERT_TRUE(runUntil(*m_system, [&] { return done.count() == 1; }));
    // Each record has both labels, "Chair n" and "Chaise n", so the prefix shows which translation
    // the model picked.
    EXPECT_TRUE(controller->mediaStoreModel()->index(0, 0).data().toString().startsWith("Chaise "));
    bool french = false;
    // Checks the language on the wire as well. The label alone would not prove it, since every
    // record holds both languages whatever was asked for.
    for (const auto& request : m_store.requests()) {
        french = french || (request.path == "/api/medias" && request.target.find("lang=fr") != std::string::npos);
    }
    EXPECT_TRUE(french);
    EXPECT_EQ(storeLanguageFor("de_DE").key, 1) << "other languages fall back to English";
}

TEST_F(MediaStore, SuggestionsTagsAndTheSearchText) {
    // The labels cover each way a selection can go: "Wood" names both a tag and a media, "Walnut
    // chair" a media only, and "Stone" a tag only. The third tag has a German label alone, so it
    // has nothing to show in an English store. Tag translations are plain strings, while those of
    // medias are objects.
    const json suggestions{
        {"medias", json::array({recordOf("media-w", "Wood"), recordOf("media-c", "Walnut chair")})},
        {"tags", json::array({{{"id", "tag-wood"}, {"translations", {{"en", "Wood"}}}, {"count", 3}},
                              {{"id", "tag-stone"}, {"translations", {{"en", "Stone"}}}, {"count", 2}},
                              {{"id", "tag-none"}, {"translations", {{"de", "Holz"}}}, {"count", 1}}})}};
    // The store language and the typed text are both part of the path, so this reply is reached
    // only if the controller asks for "wa" in English.
    m_store.route("GET", "/api/suggest/en/wa", test::Reply{200, suggestions.dump()});
    auto controller = makeController();
    QSignalSpy received(controller.get(), &MediaController::suggestionsReceivedFromServer);
    QSignalSpy texts(controller.get(), &MediaController::searchTextChanged);
    QSignalSpy added(controller.get(), &MediaController::tagAdded);
    QSignalSpy removed(controller.get(), &MediaController::tagRemoved);

    // Setting the same text twice must raise searchTextChanged once.
    controller->setSearchText("wa");
    controller->setSearchText("wa");
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(searches(), 0U) << "typing searches nothing";
    controller->suggest();
    ASSERT_TRUE(runUntil(*m_system, [&] { return received.count() == 1; }));
    // Tags first, then medias; a tag without a label in the store language or English is left out.
    QStandardItemModel& list = *controller->suggestionModel();
    // Two of the three tags and both medias make four rows. "Wood" appears twice, once as a tag
    // and once as a media.
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.item(0)->text(), "Wood");
    EXPECT_EQ(list.item(1)->text(), "Stone");
    EXPECT_EQ(list.item(2)->text(), "Wood");
    EXPECT_EQ(list.item(3)->text(), "Walnut chair");

    // A media only: its name becomes the search.
    controller->onSuggestSelected("Walnut chair");
    EXPECT_EQ(controller->searchText(), "Walnut chair");
    EXPECT_EQ(searches(), 1U);
    // A label naming a tag and a media: the text, and suggestions for it; no search.
    controller->onSuggestSelected("Wood");
    EXPECT_EQ(controller->searchText(), "Wood");
    EXPECT_EQ(searches(), 1U);
    ASSERT_TRUE(runUntil(*m_system, [&] { return m_store.count("GET", "/api/suggest/en/Wood") == 1; }));
    // A tag only: the text is emptied and the tag joins the filter, with a search.
    texts.clear();
    controller->onSuggestSelected("Stone");
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.at(0).at(0).toString(), "");
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(searches(), 2U);
    ASSERT_TRUE(runUntil(*m_system, [&] { return m_store.count("GET", "/api/medias") == 2 && m_store.requests().size() > 0; }));
    // The filter sends the tag's id, not its label.
    EXPECT_NE(m_store.last("GET", "/api/medias")->target.find("tags=tag-stone"), std::string::npos);
    // The same tag again, a tag already in the filter, or an unknown label: nothing.
    controller->onSuggestSelected("Stone");
    // The signal's own argument is handed back, so this is exactly the tag already in the filter,
    // added directly rather than through a suggestion.
    controller->addTag(added.at(0).at(0).value<dawn::TagInfo>());
    controller->onSuggestSelected("Oak");
    controller->removeTag(dawn::MediaId("tag-absent"));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(searches(), 2U);
    controller->removeTag(dawn::MediaId("tag-stone"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(searches(), 3U);
}

TEST_F(MediaStore, DownloadsPurchasesAndTheirStatuses) {
    auto controller = makeController();
    MediaStoreModel& model = *controller->mediaStoreModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy done(controller.get(), qOverload<>(&MediaController::searchDone));
    QSignalSpy counts(controller.get(), &MediaController::downloadingMedias);
    QSignalSpy downloaded(controller.get(), qOverload<std::string>(&MediaController::mediaDownloaded));
    QSignalSpy failures(controller.get(), &MediaController::mediaDownloadFailed);
    controller->search();
    // The first page must be listed before the events below, because the model keeps states and
    // statuses for listed rows; an unknown id changes nothing.
    ASSERT_TRUE(runUntil(*m_system, [&] { return done.count() == 1; }));
    const std::string a = "media-100";
    const std::string b = "media-101";
    dawn::MediaManager& sender = manager();

    tell(&dawn::MediaManagerObserver::downloadStarted, std::ref(sender), a);
    tell(&dawn::MediaManagerObserver::downloadStarted, std::ref(sender), b);
    EXPECT_EQ(model.item(dawn::MediaId(a)).state, MediaStoreModel::State::Downloading);
    tell(&dawn::MediaManagerObserver::mediaDownloaded, std::ref(sender), a);
    // One announcement for each event, with the counts 1, 2 and then 1.
    ASSERT_EQ(counts.count(), 3);
    EXPECT_EQ(counts.last().at(0).toUInt(), 1U) << "two started, one finished";
    EXPECT_EQ(model.item(dawn::MediaId(a)).state, MediaStoreModel::State::Idle);
    EXPECT_EQ(model.mediaInfo(dawn::MediaId(a)).status, dawn::MediaStatus::Downloaded);
    EXPECT_EQ(downloaded.count(), 1);

    // The failure takes the second download out of the count, from 1 to 0, and leaves its row idle
    // with an error status.
    tell(&dawn::MediaManagerObserver::downloadFailed, std::ref(sender), HttpError(-2), b);
    EXPECT_EQ(counts.last().at(0).toUInt(), 0U);
    const MediaStoreModel::Item failed = model.item(dawn::MediaId(b));
    EXPECT_EQ(failed.status.kind, MessageStatus::Error);
    EXPECT_EQ(failed.status.title, "Something wrong happened. No media downloaded.");
    EXPECT_EQ(failed.state, MediaStoreModel::State::Idle);
    EXPECT_EQ(failures.count(), 1);
    // An end reported for a download not in progress leaves the count at 0: it never wraps.
    tell(&dawn::MediaManagerObserver::downloadFailed, std::ref(sender), HttpError(-2), b);
    // The store's ids end at media-134, so this one has neither a row nor a running download.
    tell(&dawn::MediaManagerObserver::mediaDownloaded, std::ref(sender), std::string("media-999"));
    EXPECT_EQ(counts.last().at(0).toUInt(), 0U);
    EXPECT_EQ(controller->downloadsInProgress(), 0U);

    // A 500 gives the general purchase message, while the 402 below replaces it with the reason.
    tell(&dawn::MediaManagerObserver::buyFailed, std::ref(sender), HttpError(500), a);
    EXPECT_EQ(model.item(dawn::MediaId(a)).status.title, "The purchase couldn't be completed");
    // The store's "payment required" says why.
    tell(&dawn::MediaManagerObserver::buyFailed, std::ref(sender), HttpError(402), a);
    EXPECT_EQ(model.item(dawn::MediaId(a)).status.title, "The credits do not cover the price.");
    // Rows are counted, not events: media-100 failed to be bought twice but counts once, and
    // media-101 still has its failed download.
    EXPECT_EQ(model.failedCount(), 2);
    // A completed purchase clears the error of media-100 and leaves that of media-101, so the
    // count goes from 2 to 1.
    tell(&dawn::MediaManagerObserver::mediaBought, std::ref(sender), a);
    EXPECT_EQ(model.item(dawn::MediaId(a)).status.kind, MessageStatus::None);
    EXPECT_EQ(model.failedCount(), 1);

    // A new search forgets the statuses; the count of downloads stays.
    tell(&dawn::MediaManagerObserver::downloadStarted, std::ref(sender), a);
    controller->search();
    ASSERT_TRUE(runUntil(*m_system, [&] { return done.count() == 2; }));
    EXPECT_EQ(model.failedCount(), 0);
    EXPECT_EQ(controller->downloadsInProgress(), 1U);

    // A log-out, done or failed, searches again.
    const std::size_t before = searches();
    // Calls the account controller's observer methods directly, and its signals carry the news to
    // the media controller. The two calls follow each other without a wait, yet each must lead to
    // a search of its own.
    m_account->logOutDone(m_system->idManager());
    m_account->logOutFailed(m_system->idManager(), HttpError(500));
    EXPECT_EQ(searches(), before + 2);
}

TEST(MediaStoreModelRows, DataAddingAndUpdatesById) {
    MediaStoreModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Clearing an empty model must not announce a removal, since there is no row range to report.
    model.clear();
    EXPECT_EQ(removed.count(), 0);

    // With French as the language, the first record must fall back to its English label, and the
    // second, which has neither, must show an empty text.
    dawn::MediaInfo english;
    english.id = dawn::MediaId("one");
    english.translations["en"] = {"Lamp", ""};
    dawn::MediaInfo none;
    none.id = dawn::MediaId("two");
    none.translations["de"] = {"Lampe", ""};
    // A 2 x 2 cover can be told apart from a null pixmap, which shows below that adding the same
    // id again did not replace the first cover.
    QPixmap red(2, 2);
    red.fill(Qt::red);
    model.setLanguageCode("fr");
    model.addItem(english, red);
    model.addItem(none, QPixmap());
    // Same id with another price. The row count stays at 2 and the price stays at -1, the value of
    // a MediaInfo whose price was not set, so a repeated id is ignored rather than merged.
    dawn::MediaInfo again = english;
    again.price = 99;
    model.addItem(again, QPixmap());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Lamp") << "the English label without a French one";
    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(), "Lamp");
    EXPECT_EQ(model.index(1, 0).data().toString(), "");
    EXPECT_EQ(model.index(0, 0).data(MediaStoreModel::PriceRole).toInt(), -1) << "the first record stays";
    EXPECT_EQ(model.index(0, 0).data(MediaStoreModel::CoverRole).value<QPixmap>().size(), QSize(2, 2));
    // 37 is 1 + 4 + 32: selectable, drag-enabled and enabled. The rows are neither editable nor
    // drop targets.
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemFlags(37));
    // A role the model does not know, a row past the last one and an invalid index all give an
    // invalid QVariant.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::UserRole + 40).isValid());
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());

    // Updates for an id that is not listed must neither add a row nor raise dataChanged.
    dawn::MediaInfo stranger;
    stranger.id = dawn::MediaId("three");
    model.updateMediaInfo(stranger);
    model.setItemState(dawn::MediaId("three"), MediaStoreModel::State::Downloading);
    EXPECT_EQ(changed.count(), 0);
    model.setMessageStatus(dawn::MediaId("two"), MessageStatus{MessageStatus::Error, "failed", {}, {}});
    ASSERT_EQ(changed.count(), 1);
    // The third argument of dataChanged lists the roles, so views hear that just the status
    // changed.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{MediaStoreModel::MessageStatusRole});
    EXPECT_EQ(model.index(1, 0).data(MediaStoreModel::MessageStatusRole).value<MessageStatus>().title, "failed");
    // Looking up an unknown id gives a default item, recognisable by its unset price of -1, rather
    // than an error.
    EXPECT_EQ(model.item(dawn::MediaId("absent")).info.price, -1);

    // A page: one insertion of the records not listed yet, each once.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    dawn::MediaInfo third;
    third.id = dawn::MediaId("three");
    // "one" is already listed and "three" comes twice, so a single row remains to be added. The
    // insertion is reported with first and last row both 2.
    model.addItems({english, third, third});
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    EXPECT_EQ(model.rowCount(), 3);
    // The same call had no effect while "three" was unlisted; now it reaches row 2.
    model.setItemState(dawn::MediaId("three"), MediaStoreModel::State::Downloading);
    EXPECT_EQ(model.index(2, 0).data(MediaStoreModel::StateRole).value<MediaStoreModel::State>(),
              MediaStoreModel::State::Downloading);
    model.clear();
    // One removal for all three rows; the clear() on the empty model at the start added none.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(model.isEmpty());
    // "three" was at row 2 and is now at row 0. A leftover entry in the id lookup would point past
    // the end of the list here, and one for "one" would find the wrong record.
    model.addItem(third, QPixmap());
    EXPECT_EQ(model.item(dawn::MediaId("three")).info.id.uuid, "three") << "the rows' index is emptied with them";
    EXPECT_EQ(model.item(dawn::MediaId("one")).info.id.uuid, "");
}

// --- the account controller -----------------------------------------------------------------

class Account : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.isRunning());
        // Adds the test authority to a copy of the saved settings. Without it the loopback
        // server's certificate would not verify and the avatar downloads would fail in the
        // handshake.
        QSslConfiguration trusted = m_saved;
        trusted.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(m_certificates.caPath().string())));
        // The default TLS configuration is shared by the whole process, so it has to be put back
        // in TearDown(). GoogleTest calls that even when an ASSERT ends SetUp() early.
        QSslConfiguration::setDefaultConfiguration(trusted);
        dawn::OnlineConfiguration online = dawn::OnlineConfiguration::defaults();
        m_system = std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporary.path(),
                                                      &dawn::SystemImpl::makeHeadlessEngine, online);
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(m_saved); }

    [[nodiscard]] dawn::QuorinIdManager& client() { return m_system->idManager(); }

    // Announces a user as if the account client had just received one. Just the picture's address
    // varies, and it is what decides whether the controller starts a download.
    void tellUser(const std::string& picture) {
        dawn::UserInfo info;
        info.login = "ada";
        info.avatar.picture = picture;
        client().notify(&dawn::QuorinIdManagerObserver::userInfoAvailable, std::ref(client()), info);
    }

    static QByteArray png(int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file extension from which QImage could tell
        // it.
        image.save(&buffer, "PNG");
        return bytes;
    }

    // A whole PNG of `side` x `side` black pixels of one bit: some kilobytes that decode to
    // pixels of any size.
    static QByteArray blackPng(int side) {
        // Each row is one filter byte followed by its pixels at eight to a byte, rounded up. A
        // side of 16 gives 1 + 2 = 3 bytes, and a side of 12,000 gives 1 + 1,500 = 1,501 bytes,
        // about 18 MB in all before compression.
        const int rowBytes = 1 + (side + 7) / 8;
        // qCompress puts the length before the zlib stream that the PNG data is.
        const QByteArray pixels = qCompress(QByteArray(rowBytes * side, '\0'), 9).mid(4);
        // PNG stores its numbers with the highest byte first. 12,000 is 0x2EE0 and becomes 00 00
        // 2E E0.
        const auto big = [](quint32 value) {
            QByteArray four;
            for (int shift = 24; shift >= 0; shift -= 8) {
                four.append(static_cast<char>(value >> shift));
            }
            return four;
        };
        QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
        // Writes length, type, data and checksum. The length covers the data alone while the
        // checksum covers type and data together, which is why the two are joined first.
        const auto chunk = [&](const char* type, const QByteArray& data) {
            const QByteArray typed = QByteArray(type) + data;
            bytes.append(big(static_cast<quint32>(data.size())));
            bytes.append(typed);
            bytes.append(big(test::crc32(reinterpret_cast<const std::uint8_t*>(typed.constData()),
                                         static_cast<std::size_t>(typed.size()))));
        };
        // One bit of grey a pixel.
        const QByteArray header = big(static_cast<quint32>(side)) + big(static_cast<quint32>(side)) +
                                  QByteArray("\x01\x00\x00\x00\x00", 5);
        chunk("IHDR", header);
        chunk("IDAT", pixels);
        chunk("IEND", {});
        return bytes;
    }

    // Read while the fixture is constructed, before SetUp() changes the default, so it holds the
    // settings to go back to.
    QSslConfiguration m_saved = QSslConfiguration::defaultConfiguration();
    test::TestCertificates m_certificates;
    // Must stay below m_certificates: members are built in the order they are declared, and the
    // server takes its certificate and key paths from there.
    test::ScriptedServer m_server{m_certificates.localPath(), m_certificates.keyPath()};
    test::TempDir m_data;
    test::TempDir m_temporary;
    std::unique_ptr<dawn::SystemImpl> m_system;
};

TEST_F(Account, EveryCallbackBecomesItsSignalOnceInOrder) {
    QuorinIdController account(&client());
    std::vector<std::string> heard;
    // Makes a slot that writes down its signal's name. The name is copied into the slot, while the
    // list is shared by reference and so must outlive the connections.
    const auto note = [&heard](const char* name) { return [&heard, name] { heard.emplace_back(name); }; };
    // The signals share their names with the observer callbacks, so qOverload picks the signal by
    // its arguments; the callbacks also take the sending manager.
    QObject::connect(&account, qOverload<>(&QuorinIdController::configDone), note("configDone"));
    QObject::connect(&account, qOverload<>(&QuorinIdController::connectionDone), note("connectionDone"));
    QObject::connect(&account, qOverload<>(&QuorinIdController::refreshDone), note("refreshDone"));
    QObject::connect(&account, qOverload<>(&QuorinIdController::logOutDone), note("logOutDone"));
    QObject::connect(&account, qOverload<dawn::UserInfo>(&QuorinIdController::userInfoAvailable), note("userInfo"));
    QObject::connect(&account, qOverload<>(&QuorinIdController::loggingOut), note("loggingOut"));
    QObject::connect(&account, qOverload<HttpError>(&QuorinIdController::configError), note("configError"));
    QObject::connect(&account, qOverload<HttpError>(&QuorinIdController::connectionFailed), note("connectionFailed"));
    QObject::connect(&account, qOverload<HttpError>(&QuorinIdController::refreshFailed), note("refreshFailed"));
    QObject::connect(&account, qOverload<HttpError>(&QuorinIdController::logOutFailed), note("logOutFailed"));
    QObject::connect(&account, qOverload<HttpError>(&QuorinIdController::userInfoFailed), note("userInfoFailed"));
    using O = dawn::QuorinIdManagerObserver;
    dawn::QuorinIdManager& c = client();
    // The callbacks come in an order no real sign-in would follow, and each comes once. Comparing
    // the whole list then catches a signal that is lost, doubled, out of place or raised by the
    // wrong callback. No event loop runs in between, so the signals must be raised during
    // notify().
    c.notify(&O::userInfoFailed, std::ref(c), HttpError(401));
    c.notify(&O::configDone, std::ref(c));
    c.notify(&O::loggingOut, std::ref(c));
    c.notify(&O::connectionFailed, std::ref(c), HttpError(400));
    c.notify(&O::connectionDone, std::ref(c));
    c.notify(&O::refreshDone, std::ref(c));
    c.notify(&O::refreshFailed, std::ref(c), HttpError(-2));
    c.notify(&O::logOutDone, std::ref(c));
    c.notify(&O::logOutFailed, std::ref(c), HttpError(500));
    c.notify(&O::configError, std::ref(c), HttpError(-1));
    c.notify(&O::userInfoAvailable, std::ref(c), dawn::UserInfo{});
    EXPECT_EQ(heard, (std::vector<std::string>{"userInfoFailed", "configDone", "loggingOut", "connectionFailed",
                                               "connectionDone", "refreshDone", "refreshFailed", "logOutDone",
                                               "logOutFailed", "configError", "userInfo"}));
    EXPECT_EQ(account.idManager(), &client());
}

TEST_F(Account, EachSignInIsAnnouncedOnceWhateverBroughtIt) {
    using O = dawn::QuorinIdManagerObserver;
    // Each case lists callbacks that take just the sender, and how many times signedIn is due. In
    // the fourth case the first connectionDone announces, the log-out ends that sign-in, and the
    // next connectionDone announces again, making 2. A refreshDone announces only when nobody is
    // signed in at that point, as in the second case.
    const struct {
        const char* name;
        std::vector<void (O::*)(dawn::QuorinIdManager&)> events;
        int announced;
    } cases[] = {
        {"a password or a saved sign-in", {&O::configDone, &O::connectionDone}, 1},
        {"a saved sign-in that had expired, refreshed", {&O::configDone, &O::logOutDone, &O::refreshDone}, 1},
        {"the refreshes of a sign-in", {&O::connectionDone, &O::refreshDone, &O::refreshDone}, 1},
        {"signed out and in again", {&O::connectionDone, &O::loggingOut, &O::logOutDone, &O::connectionDone}, 2},
        {"nobody", {&O::configDone, &O::logOutDone, &O::loggingOut, &O::logOutDone}, 0},
    };
    dawn::QuorinIdManager& c = client();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new controller for each case starts signed out, so no state carries over from the case
        // before.
        QuorinIdController account(&c);
        QSignalSpy announced(&account, &QuorinIdController::signedIn);
        for (const auto event : entry.events) {
            c.notify(event, std::ref(c));
        }
        EXPECT_EQ(announced.count(), entry.announced);
    }
}

TEST_F(Account, TheAvatarComesOnlyOverHttpsWithinItsBound) {
    m_server.route("GET", "/avatar.png", test::Reply{200, png(24).toStdString(), "image/png"});
    // 6 MB of filler, longer than the controller is expected to accept for an avatar.
    m_server.route("GET", "/huge.png", test::Reply{200, std::string(6 * 1024 * 1024, 'x'), "image/png"});
    m_server.route("GET", "/text.png", test::Reply{200, "not a picture", "image/png"});
    // 12,000 x 12,000 pixels: 576 MB as the pixmap that shows them, past the image budget.
    constexpr int kVastSide = 12'000;
    // Checks the premise: if the budget ever allowed this size, the refusal tested below would
    // prove nothing.
    ASSERT_FALSE(foundation::fitsImageBudget(kVastSide, kVastSide, 4));
    const QByteArray vast = blackPng(kVastSide);
    // Some 18 MB of raw rows shrink to less than 64 KB, so this picture tests the limit on pixels
    // and not the one on the reply's length.
    ASSERT_LT(vast.size(), 64 * 1024);
    // The same builder at a small size decodes, so the vast picture is not turned away merely for
    // being malformed.
    ASSERT_EQ(QImage::fromData(blackPng(16)).size(), QSize(16, 16)) << "the picture is a sound PNG";
    m_server.route("GET", "/vast.png", test::Reply{200, vast.toStdString(), "image/png"});
    QuorinIdController account(&client());
    QSignalSpy loaded(&account, &QuorinIdController::avatarPictureLoaded);
    const std::string base = m_server.baseUrl();
    ASSERT_EQ(base.rfind("https://", 0), 0U);
    // Replies are found as descendants of the controller, so this counts those not yet destroyed,
    // including finished ones waiting for their deferred delete.
    const auto replies = [&] { return account.findChildren<QNetworkReply*>().size(); };

    tellUser(base + "/avatar.png");
    ASSERT_TRUE(runUntil(*m_system, [&] { return loaded.count() == 1; }));
    EXPECT_EQ(loaded.at(0).at(0).value<QPixmap>().size(), QSize(24, 24));

    // No address, a plain-http one or another scheme: nothing is asked.
    const std::size_t asked = m_server.requests().size();
    tellUser("");
    // Same host, port and path as an avatar that loads, so the scheme is all that differs.
    tellUser("http://127.0.0.1:" + std::to_string(m_server.port()) + "/avatar.png");
    tellUser("file:///etc/passwd");
    // Frees the finished reply of the first avatar, which could otherwise still be counted. After
    // this, any reply found would come from one of the three addresses above.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(replies(), 0);
    EXPECT_EQ(m_server.requests().size(), asked);

    // A reply that is too long, no picture, or a picture past the image budget: nothing is
    // announced, and every reply is freed.
    tellUser(base + "/huge.png");
    tellUser(base + "/text.png");
    tellUser(base + "/vast.png");
    // Waiting for three more requests shows that each address was really asked, and waiting for no
    // replies shows that each was dealt with and freed. The deletes are delivered by runUntil()
    // itself.
    ASSERT_TRUE(runUntil(*m_system, [&] { return m_server.requests().size() == asked + 3 && replies() == 0; }));
    // Looks at sizes before the count, so that an oversized picture that got through is reported
    // with its width.
    for (const QList<QVariant>& each : loaded) {
        const QSize shown = each.at(0).value<QPixmap>().size();
        EXPECT_TRUE(foundation::fitsImageBudget(shown.width(), shown.height(), 4)) << shown.width();
    }
    EXPECT_EQ(loaded.count(), 1);
}

// The picture belongs to the sign-in it was asked for: held past a sign-out, it is never shown.
TEST_F(Account, AnAvatarAnsweredAfterItsSignInEndedIsNotShown) {
    m_server.route("GET", "/late.png", test::Reply{200, png(24).toStdString(), "image/png"});
    // The store receives the request but keeps its answer back until the gate named "late" is
    // opened.
    m_server.holdRoute("GET", "/late.png", "late");
    QuorinIdController account(&client());
    QSignalSpy loaded(&account, &QuorinIdController::avatarPictureLoaded);
    const auto replies = [&] { return account.findChildren<QNetworkReply*>().size(); };

    tellUser(m_server.baseUrl() + "/late.png");
    // The request has to arrive before the sign-out, so that the sign-out falls while the download
    // is under way.
    ASSERT_TRUE(runUntil(*m_system, [&] { return m_server.count("GET", "/late.png") == 1; }));
    client().notify(&dawn::QuorinIdManagerObserver::loggingOut, std::ref(client()));
    // Opened after the sign-out, so the answer can only come once the sign-in it belonged to has
    // ended.
    m_server.openGate("late");
    // Waits until the reply is gone. Checking straight away would find no picture simply because
    // nothing had arrived yet.
    ASSERT_TRUE(runUntil(*m_system, [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return replies() == 0;
    }));
    EXPECT_EQ(loaded.count(), 0);
}

} // namespace
} // namespace quorin::dusk
