/*
 * Exercises an environment's heliodon (its mode, date, time and manual sun) and the sun direction
 * that environmentSunPosition derives from it and the project settings. The fixture creates one
 * environment in a test document, attaches recorders that write notifications as text into a
 * shared log, and clears both before each test body. Tests then call the setters and compare
 * return values, stored values, change markers and the log in order. The last test feeds rows of a
 * reference table through the same setters and compares the computed sun with them.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "api/Environment.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Environment.h"
#include "document/Heliodon.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::entityText;
using test::EventLog;
using test::eventsOf;
using test::ListRecorders;
using test::TestDocument;

// Writes each heliodon notification as one text line into the log that ListRecorders also fills.
// Sharing one log is what lets a test check the order between the two kinds of observer, not just
// that both were told.
class HeliodonRecorder final : public HeliodonObserver {
public:
    HeliodonRecorder(Document& document, EventLog& log) : HeliodonObserver(document), m_log(&log) {}
    virtual ~HeliodonRecorder() = default;

    void modeChanged(entt::entity entity, const HeliodonMode& mode) override {
        m_log->push_back("HeliodonObserver.modeChanged " + entityText(entity) + " " +
                         heliodonModeToString(mode));
    }
    void dateChanged(entt::entity entity, const Date& date) override {
        m_log->push_back("HeliodonObserver.dateChanged " + entityText(entity) + " " +
                         std::to_string(date.day) + "/" + std::to_string(date.month) + "/" +
                         std::to_string(date.year));
    }
    void timeChanged(entt::entity entity, const Time& time) override {
        m_log->push_back("HeliodonObserver.timeChanged " + entityText(entity) + " " +
                         std::to_string(time.hour) + ":" + std::to_string(time.minute) + ":" +
                         std::to_string(time.second));
    }
    // The line carries no angles, unlike the other three, so a test that cares about the values
    // has to read the sun position back.
    void sunPositionChanged(entt::entity entity, const SunPosition&) override {
        m_log->push_back("HeliodonObserver.sunPositionChanged " + entityText(entity));
    }

private:
    // Not owned. The log has to outlive the recorder, because each notification writes through
    // this pointer.
    EventLog* m_log;
};

class EnvironmentTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so reset() can use the log. It drops the change
    // markers left by creating the environment, and a test starts from an unmodified document.
    EnvironmentTest() : environment(createEnvironment(document, ArchetypeLevel::Public)) { reset(); }

    void reset() {
        // The registry is cleared before the log, so anything that clearing might report is wiped
        // as well.
        document.registry().clearModified();
        log.clear();
    }

    Registry& registry() { return document.registry(); }
    // Builds the expected log line for this fixture's environment: the observer and method name, a
    // space, then the entity's text, in the format HeliodonRecorder uses.
    std::string tagged(const std::string& entry) const { return entry + " " + entityText(environment); }

    // Declaration order matters here. The environment is created in the document, and the
    // recorders need both document and log. Because the recorders come last, the creation of the
    // environment is not recorded.
    TestDocument document;
    entt::entity environment;
    EventLog log;
    ListRecorders recorders{document, log};
};

TEST_F(EnvironmentTest, TheHandlesHeliodonNamesTheSameEntity) {
    const Environment handle(environment, &document);
    Heliodon heliodon = handle.heliodon();
    EXPECT_EQ(heliodon.entity(), environment);
    EXPECT_EQ(heliodon.document(), &document);
    EXPECT_EQ(heliodon, handle) << "one entity of one document";
    // Writing through the heliodon and reading through the environment handle shows that both
    // reach the same stored name, not two copies.
    ASSERT_TRUE(heliodon.setName("Dawn"));
    EXPECT_EQ(handle.name(), "Dawn");
}

TEST_F(EnvironmentTest, ANewEnvironmentHasAManualHeliodonWithItsDefaultsAndAnEmptyScript) {
    // A second document is needed because the fixture's recorders were attached after its
    // environment was made. Here they are attached first, so the added events are caught.
    TestDocument fresh;
    EventLog added;
    ListRecorders freshRecorders{fresh, added};
    const entt::entity made = createEnvironment(fresh, ArchetypeLevel::Public);

    EXPECT_EQ(heliodonMode(fresh, made), HeliodonMode::Manual);
    // Dates are written day, month, year, so this is 6 May 1987.
    EXPECT_EQ(heliodonDate(fresh, made), (Date{6, 5, 1987}));
    EXPECT_EQ(heliodonTime(fresh, made), (Time{11, 30, 0}));
    EXPECT_EQ(sunPosition(fresh, made).elevation, 45.0);
    EXPECT_EQ(sunPosition(fresh, made).azimuth, 45.0);
    EXPECT_EQ(fresh.registry().get<ScriptComponent>(made).code, "");
    EXPECT_EQ(archetypeName(fresh, made).substr(0, 12), "Environment-");
    // The prefix "Environment-" takes 12 characters, which leaves a suffix of exactly three.
    EXPECT_EQ(archetypeName(fresh, made).size(), 15u);
    EXPECT_EQ(archetypeType(fresh.registry(), made), Archetype::Type::Environment);
    EXPECT_EQ(eventsOf(added, ".added"), (EventLog{"AssetObserver.added " + entityText(made),
                                                   "EnvironmentObserver.added " + entityText(made),
                                                   "ArchetypeObserver.added " + entityText(made)}));
}

TEST_F(EnvironmentTest, HeliodonSettersTellBothListsAndMarkTheirComponentChanged) {
    // Attached in the test body, so it adds its lines to those of the fixture's recorders for this
    // test alone.
    HeliodonRecorder heliodon{document, log};

    ASSERT_TRUE(setHeliodonModeDirect(document, environment, HeliodonMode::DateTime));
    ASSERT_TRUE(setHeliodonDateDirect(document, environment, Date{29, 2, 2024}));
    ASSERT_TRUE(setHeliodonTimeDirect(document, environment, Time{6, 45, 10}));
    ASSERT_TRUE(setSunPositionDirect(document, environment, SunPosition{10.0, 200.0}));

    // Each setter tells the environment's observer first and the heliodon's second. The modified
    // notice appears once, after the first setter's pair, because the document is already modified
    // when the later setters run.
    EXPECT_EQ(log, (EventLog{
                       tagged("EnvironmentObserver.modeChanged"),
                       tagged("HeliodonObserver.modeChanged") + " DateTime",
                       "DocumentObserver.modifiedChanged",
                       tagged("EnvironmentObserver.dateChanged"),
                       tagged("HeliodonObserver.dateChanged") + " 29/2/2024",
                       tagged("EnvironmentObserver.timeChanged"),
                       tagged("HeliodonObserver.timeChanged") + " 6:45:10",
                       tagged("EnvironmentObserver.sunPositionChanged"),
                       tagged("HeliodonObserver.sunPositionChanged"),
                   }));
    EXPECT_EQ(heliodonDate(document, environment), (Date{29, 2, 2024}));
    EXPECT_EQ(heliodonTime(document, environment), (Time{6, 45, 10}));
    EXPECT_EQ(sunPosition(document, environment).azimuth, 200.0);
    // Four setters leave three markers: date and time live in the same DateTimeComponent and share
    // one.
    EXPECT_TRUE((registry().all_of<Changed<HeliodonMode>, Changed<DateTimeComponent>, Changed<SunPosition>>(
        environment)));
}

TEST_F(EnvironmentTest, HeliodonSettersRefuseUnchangedValuesWithoutAMarker) {
    EXPECT_FALSE(setHeliodonModeDirect(document, environment, HeliodonMode::Manual));
    EXPECT_FALSE(setHeliodonDateDirect(document, environment, Date{6, 5, 1987}));
    EXPECT_FALSE(setHeliodonTimeDirect(document, environment, Time{11, 30, 0}));
    // Within 0.05 degrees on both angles is the same sun.
    EXPECT_FALSE(setSunPositionDirect(document, environment, SunPosition{45.04, 44.97}));
    // The refused call above left the stored sun at 45.0 and 45.0, with differences of 0.04 and
    // 0.03. Here the elevation differs by 0.06 while the azimuth is equal, so one angle beyond the
    // limit is enough for the change to be accepted.
    EXPECT_TRUE(setSunPositionDirect(document, environment, SunPosition{45.06, 45.0}));

    EXPECT_FALSE(registry().all_of<Changed<HeliodonMode>>(environment));
    EXPECT_FALSE(registry().all_of<Changed<DateTimeComponent>>(environment));
    EXPECT_EQ(eventsOf(log, "sunPositionChanged").size(), 1u);
}

TEST_F(EnvironmentTest, HeliodonSettersRefuseALockedEnvironment) {
    setLocked(document, environment, true);
    // Clears whatever locking itself logged or marked, so the empty log and the unmodified
    // registry below speak for the refused setters alone.
    reset();

    EXPECT_FALSE(setHeliodonModeDirect(document, environment, HeliodonMode::DateTime));
    EXPECT_FALSE(setHeliodonDateDirect(document, environment, Date{1, 1, 2000}));

    EXPECT_EQ(heliodonMode(document, environment), HeliodonMode::Manual);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(registry().isModified());
}

TEST_F(EnvironmentTest, TheManualSunIsTurnedByTheProjectsNorthAngle) {
    ASSERT_TRUE(setSunPositionDirect(document, environment, SunPosition{30.0, 100.0}));
    ASSERT_TRUE(setProjectNorthAngle(document, 25.0));

    const SunPosition sun = environmentSunPosition(document, environment);

    EXPECT_DOUBLE_EQ(sun.elevation, 30.0);
    // The north angle is added to the azimuth, 100 + 25 = 125, and leaves the elevation alone.
    EXPECT_DOUBLE_EQ(sun.azimuth, 125.0);
}

TEST_F(EnvironmentTest, ANewEnvironmentsSunStandsAtItsDefaultsBeforeAnyProjectSettingsExist) {
    ASSERT_TRUE(registry().storage<ProjectSettingsComponent>().empty());

    const SunPosition sun = environmentSunPosition(document, environment);

    EXPECT_DOUBLE_EQ(sun.elevation, 45.0);
    EXPECT_DOUBLE_EQ(sun.azimuth, 45.0);
    // Asking for the sun is not a pure read: the project settings did not exist before the call,
    // and one settings component exists after it.
    EXPECT_EQ(registry().storage<ProjectSettingsComponent>().size(), 1u);
}

TEST_F(EnvironmentTest, AMomentTheComputationRefusesGivesTheFallbackWithoutTheNorthAngle) {
    // A nonzero north angle makes the fallback recognisable. If it were applied, the azimuth would
    // come out as 45 + 25 = 70 instead of 45.
    ASSERT_TRUE(setProjectNorthAngle(document, 25.0));
    ASSERT_TRUE(setHeliodonModeDirect(document, environment, HeliodonMode::DateTime));
    struct Refused {
        const char* name;
        Date date;
        double timezone;
    };
    // Each row spoils a single input and keeps the other valid, so the refusal can be traced to
    // the month, the day or the time zone.
    const Refused cases[] = {
        {"month 13", Date{6, 13, 2020}, 1.0},
        {"day 0", Date{0, 5, 2020}, 1.0},
        {"time zone beyond 12 hours", Date{6, 5, 2020}, 13.0},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        setHeliodonDateDirect(document, environment, refused.date);
        setProjectTimezone(document, refused.timezone);

        // The capture encloses just the computation, so the message found below comes from it and
        // not from the setters. It must be ended in each round, since GoogleTest allows one stdout
        // capture at a time.
        testing::internal::CaptureStdout();
        const SunPosition sun = environmentSunPosition(document, environment);
        const std::string logged = testing::internal::GetCapturedStdout();

        EXPECT_DOUBLE_EQ(sun.elevation, 45.0);
        EXPECT_DOUBLE_EQ(sun.azimuth, 45.0);
        EXPECT_NE(logged.find("Failed axiom"), std::string::npos) << logged;
    }
}

TEST_F(EnvironmentTest, AModeWithoutANameGivesTheFallbackWithoutTheNorthAngle) {
    ASSERT_TRUE(setProjectNorthAngle(document, 25.0));
    // The fallback has the same angles as the default manual sun. The north angle of 25 tells them
    // apart: a mode treated as manual would give an azimuth of 70.
    ASSERT_TRUE(setHeliodonModeDirect(document, environment, HeliodonMode::None));

    const SunPosition sun = environmentSunPosition(document, environment);

    EXPECT_DOUBLE_EQ(sun.elevation, 45.0);
    EXPECT_DOUBLE_EQ(sun.azimuth, 45.0);
}

// One row of the reference table: a place, a local standard date and time with its time zone,
// and the sun there from an independent ephemeris, its azimuth clockwise from north.
struct ReferenceRow {
    GeoCoords coords;
    Date date;
    Time time;
    double timezone = 0.0;
    double elevation = 0.0;
    double azimuthFromNorth = 0.0;
};

// A file that cannot be opened yields an empty vector without an error, so the caller has to check
// the number of rows.
std::vector<ReferenceRow> readReferenceTable(const std::string& path) {
    std::ifstream file(path);
    std::vector<ReferenceRow> rows;
    std::string line;
    std::getline(file, line); // column names
    while (std::getline(file, line)) {
        if (line.empty()) {
            continue;
        }
        // With commas turned into spaces, the stream extraction below splits the fields by itself:
        // "10,20,2020" reads as 10, 20 and 2020. An empty field would disappear and shift the ones
        // after it.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        ReferenceRow row;
        // The columns run year, month, day, the reverse of the order in which Date is initialised,
        // so the fields are filled by name.
        fields >> row.coords.latitude >> row.coords.longitude >> row.date.year >> row.date.month >>
            row.date.day >> row.time.hour >> row.time.minute >> row.time.second >> row.timezone >>
            row.elevation >> row.azimuthFromNorth;
        // A bad row is reported but does not stop the reading, and it is still added to the table.
        EXPECT_FALSE(fields.fail()) << "unreadable row: " << line;
        rows.push_back(row);
    }
    return rows;
}

// The difference of two angles in degrees, reduced to [-180, 180).
double angleDifference(double a, double b) {
    // fmod keeps the sign of a - b and stays within 360 either way, so a single correction is
    // enough. For 1 and 359 the difference of -358 becomes 2; for 359 and 1, 358 becomes -2;
    // exactly 180 becomes -180.
    const double difference = std::fmod(a - b, 360.0);
    if (difference < -180.0) {
        return difference + 360.0;
    }
    return difference >= 180.0 ? difference - 360.0 : difference;
}

// The environment's sun in date-and-time mode is the sun of the project's place and time zone at
// the heliodon's date and time, turned by the project's north angle. The reference gives the
// unturned sun with the azimuth from north, so ours is the reference's plus 180 plus the angle.
// The elevation is compared where the sun is above the routine's floor of -9 degrees, the
// azimuth where it is well conditioned (below 85 degrees of elevation).
TEST_F(EnvironmentTest, TheDateAndTimeSunMatchesTheReferenceEphemerisAtTheProjectsPlace) {
    constexpr double kTolerance = 0.05;
    const std::vector<ReferenceRow> rows = readReferenceTable(SOLVANE_TESTDATA_DIR "/sun-positions.csv");
    // Without this check a missing or empty table would let the test pass with nothing compared.
    ASSERT_GE(rows.size(), 16u);
    ASSERT_TRUE(setHeliodonModeDirect(document, environment, HeliodonMode::DateTime));

    // One document serves all rows and both angles. The setters' results are not asserted, because
    // a heliodon setter returns false when a row repeats the value already stored.
    for (const double northAngle : {0.0, 37.5}) {
        setProjectNorthAngle(document, northAngle);
        for (const ReferenceRow& row : rows) {
            SCOPED_TRACE(::testing::Message()
                         << row.coords.latitude << ", " << row.coords.longitude << " on " << row.date.day
                         << "/" << row.date.month << "/" << row.date.year << " " << row.time.hour << ":"
                         << row.time.minute << " UTC" << row.timezone << ", north " << northAngle);
            setProjectGeoCoords(document, row.coords);
            setProjectTimezone(document, row.timezone);
            // A place within the tolerance of the previous row's would keep that row's place.
            ASSERT_EQ(projectGeoCoords(document).latitude, row.coords.latitude);
            ASSERT_EQ(projectGeoCoords(document).longitude, row.coords.longitude);
            setHeliodonDateDirect(document, environment, row.date);
            setHeliodonTimeDirect(document, environment, row.time);

            const SunPosition sun = environmentSunPosition(document, environment);

            // Above the floor the elevation is compared within the tolerance. At or below it the
            // result must be the floor itself, hence the exact comparison.
            if (row.elevation > -9.0) {
                EXPECT_NEAR(sun.elevation, row.elevation, kTolerance);
            } else {
                EXPECT_EQ(sun.elevation, -9.0);
            }
            // Close to the zenith a tiny shift of the sun swings its azimuth widely. Rows below
            // the elevation floor still have their azimuth checked.
            if (row.elevation < 85.0) {
                // The expected angle may pass 360, so the difference is taken around the circle. A
                // reference of 200 with north 37.5 gives 417.5, and a computed azimuth of 57.5
                // then counts as no error.
                const double error = angleDifference(sun.azimuth, row.azimuthFromNorth + 180.0 + northAngle);
                EXPECT_LT(std::abs(error), kTolerance) << "azimuth " << sun.azimuth;
            }
        }
    }
}

} // namespace
} // namespace quorin::dawn
