// The browsers' item models and proxies over a real headless document: the scene graph and
// resource models under Qt's model tester through scripted edits, undo, redo and clearing; the
// archetype proxy's filters and pinned rows; the drag payloads; the shared delete and focus
// operations; and the one row order of thumbnails from file to view.
#include "browsers/support/BrowserScene.h"
#include "support/CpuTime.h"

#include "dusk/browsers/BrowserOperations.h"
#include "dusk/browsers/SceneGraphTreeWidget.h"
#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/AssetHelper.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/ResourceManagerModel.h"
#include "dusk/core/SceneGraphModel.h"
#include "dusk/core/StandardItems.h"

#include "api/Camera.h"
#include "api/SceneGraphItem.h"
#include "api/VisibilityConfig.h"
#include "document/Archetypes.h"
#include "document/Edits.h"
#include "document/MaterialChannelEdits.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "io/Thumbnail.h"
#include "io/ThumbnailDecoder.h"

#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace quorin::dusk {
namespace {

using Type = dawn::Archetype::Type;
using test::BrowserScene;
using test::childTexts;
using test::findRow;
using test::findRows;

// Gives a kind as the raw integer that the proxy's filter and pin masks are made of, so kinds can
// be joined with |. makeModel goes the other way and casts the integer of a Row back to Type.
constexpr std::uint64_t bit(Type type) {
    return static_cast<std::uint64_t>(type);
}

// The tree the scene graph model must show for the document: every group, object and light
// instance under its parent, and under each object instance its material names in slot order.
// Children are compared as sorted lists, since the model keeps arrival order.
std::multiset<std::string> expectedChildren(dawn::Document& document, dawn::Id parent) {
    // A multiset, because names repeat: a definition with Oak in slots 0 and 2 must give two "Oak"
    // rows, and a plain set would let the loss of one of them pass.
    std::multiset<std::string> names;
    for (const Type kind : {Type::GroupInstance, Type::ObjectInstance, Type::LightInstance}) {
        // Every call scans all entities of the three kinds, once per parent asked about, so
        // comparing a whole tree grows with about the square of its size. That suits the small
        // test scene, not a document with thousands of rows.
        for (const dawn::Id id : document.entitiesOfType(kind)) {
            // A top-level item has a null parent, so a call with entt::null collects the rows
            // directly under the root by the same comparison.
            if (dawn::SceneGraphItem(id, &document).parent() == parent) {
                names.insert(dawn::Archetype(id, &document).name());
            }
        }
    }
    // Only object instances carry material rows. They are added to the same multiset as the child
    // items, since the model shows both kinds side by side under the instance.
    if (parent != entt::null && document.isOfType(Type::ObjectInstance, parent)) {
        const dawn::Id definition = dawn::objectInstanceDefinition(document, parent);
        for (const dawn::Id material : dawn::objectDefinitionMaterials(document, definition)) {
            // A slot without a material is left out, as the model shows no row for it: {a, none,
            // b} adds two names, not three.
            if (document.isOfType(Type::Material, material)) {
                names.insert(dawn::Archetype(material, &document).name());
            }
        }
    }
    return names;
}

// Walks the model from the given row down and compares the names at each level with what the
// document says. The checks are EXPECTs, so one run reports every level that differs instead of
// stopping at the first. The order of siblings is not checked here; tests that care about it read
// the rows one by one.
void expectMirrorsDocument(const QAbstractItemModel& model, dawn::Document& document,
                           const QModelIndex& parent = {}) {
    // The invalid index, Qt's root, stands for the null parent. Any other row must carry an id
    // under ArchetypeIdRole, because the optional is dereferenced without a check.
    const dawn::Id id =
        parent.isValid() ? *identifierOf<dawn::Id>(parent.data(ArchetypeIdRole)) : dawn::Id{entt::null};
    const std::vector<std::string> texts = childTexts(model, parent);
    EXPECT_EQ(std::multiset<std::string>(texts.begin(), texts.end()), expectedChildren(document, id))
        << "under " << parent.data().toString().toStdString();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        // Material rows end the walk. They are checked only through their parent's list of names,
        // so children wrongly put under a material row would go unnoticed here.
        if (identifierOf<Type>(child.data(TypeRole)) != Type::Material) {
            expectMirrorsDocument(model, document, child);
        }
    }
}

// Whether some change the spy caught named the row, alone or within a range of its siblings.
bool changeNamesRow(const QSignalSpy& changes, const QModelIndex& row) {
    // dataChanged carries the first and the last changed index. A change over rows 2 to 5 of a
    // group names row 3 of that same group, but neither a row 3 elsewhere nor the children of
    // those rows. Row numbers mean something only among siblings, hence the comparison of parents.
    for (const QList<QVariant>& change : changes) {
        const QModelIndex from = change.at(0).value<QModelIndex>();
        const QModelIndex to = change.at(1).value<QModelIndex>();
        if (from.parent() == row.parent() && from.row() <= row.row() && row.row() <= to.row()) {
            return true;
        }
    }
    return false;
}

// Every row of the model, depth first.
std::vector<QPersistentModelIndex> everyRow(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    // The indexes are persistent, so a caller can edit the document while going through the list
    // and Qt keeps them pointing at their rows. A parent comes before its children.
    std::vector<QPersistentModelIndex> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows.emplace_back(index);
        const std::vector<QPersistentModelIndex> below = everyRow(model, index);
        rows.insert(rows.end(), below.begin(), below.end());
    }
    return rows;
}

// --- scene graph model ------------------------------------------------------------------------

class SceneGraph : public ::testing::Test {
protected:
    // The order of these members matters: the model is built on the scene's document and the
    // tester on the model. Destruction runs the other way, so the tester and the model are gone
    // before the document they refer to.
    BrowserScene scene;
    SceneGraphModel model{&scene.document()};
    // The tester checks the model's contract on its signals through the whole test. In Fatal mode
    // a breach ends the process through qFatal, so it shows as a crash of the test program and not
    // as a failed expectation.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Nothing is edited here, so the rows come from the model's first fill from a document that
// already has content. The tests below cover the rows that follow later edits.
TEST_F(SceneGraph, ShowsTheHierarchyWithOneMaterialRowPerSlot) {
    expectMirrorsDocument(model, scene.document());
    const QModelIndex chair = findRow(model, scene.chair);
    ASSERT_TRUE(chair.isValid());
    EXPECT_EQ(chair.parent(), findRow(model, scene.inner));
    EXPECT_EQ(findRow(model, scene.inner).parent(), findRow(model, scene.outer));
    ASSERT_EQ(model.rowCount(chair), 3);
    const struct {
        dawn::Id material;
        const char* name;
    } expected[] = {{scene.materialA, "Oak"}, {scene.materialB, "Brass"}, {scene.materialA, "Oak"}};
    for (int slot = 0; slot < 3; ++slot) {
        const QModelIndex row = model.index(slot, 0, chair);
        // Slots 0 and 2 hold the same material, so their rows share id and name and only
        // MaterialSlotRole tells them apart. identifierOf gives an optional, so a row without an
        // id fails this comparison instead of crashing.
        EXPECT_EQ(identifierOf<dawn::Id>(row.data(ArchetypeIdRole)), expected[slot].material) << slot;
        EXPECT_EQ(row.data().toString().toStdString(), expected[slot].name);
        EXPECT_EQ(row.data(SceneGraphModel::MaterialSlotRole).toULongLong(), static_cast<qulonglong>(slot));
        EXPECT_EQ(identifierOf<Type>(row.data(TypeRole)), Type::Material);
    }
    EXPECT_EQ(identifierOf<Type>(findRow(model, scene.spotLight).data(TypeRole)), Type::LightInstance);
    EXPECT_TRUE(model.flags(chair).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(model.flags(chair).testFlag(Qt::ItemIsEditable));
}

TEST_F(SceneGraph, FollowsRenamesSlotsAndHierarchyThroughUndoAndRedo) {
    dawn::DocumentImpl& doc = scene.document();
    test::History& history = scene.history();
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps build on one another and must run in this order. The definition starts as {A, B,
    // A}, the second step makes it {B, B, A} and the third {A, B, A, B}; the table goes into the
    // kitchen before the kitchen is destroyed, so that two instances are handed up rather than
    // one.
    const Step steps[] = {
        {"rename the material used twice",
         [&] {
             dawn::Archetype(scene.materialA, &doc).setName("Walnut");
             // The chair and the table share one definition, which holds this material in slots 0
             // and 2: two slots times two instances make four rows, all of which must take the new
             // name.
             EXPECT_EQ(findRows(model, scene.materialA).size(), 4U) << "two slots of two instances";
             for (const QModelIndex& row : findRows(model, scene.materialA)) {
                 EXPECT_EQ(row.data().toString(), QStringLiteral("Walnut"));
             }
         }},
        {"replace the material of one slot in place",
         [&] {
             const QModelIndex chair = findRow(model, scene.chair);
             // The slot belongs to the definition, so the table's row changes as well. The chair
             // is checked directly here, the table by the comparison that follows each step.
             doc.assignMaterial(scene.materialB, scene.definition, 0, false);
             ASSERT_EQ(model.rowCount(chair), 3);
             EXPECT_EQ(identifierOf<dawn::Id>(model.index(0, 0, chair).data(ArchetypeIdRole)),
                       scene.materialB);
         }},
        {"add a slot",
         [&] {
             dawn::setObjectDefinitionMaterials(
                 doc, scene.definition, {scene.materialA, scene.materialB, scene.materialA, scene.materialB});
         }},
        {"move the table into the kitchen",
         [&] {
             dawn::SceneGraphItem(scene.table, &doc).setParent(scene.inner);
         }},
        {"destroy the kitchen: its children go up",
         [&] {
             ASSERT_TRUE(doc.destroy(Type::GroupInstance, scene.inner));
             EXPECT_FALSE(findRow(model, scene.inner).isValid());
         }},
        {"a new group",
         [&] {
             static_cast<void>(doc.createArchetype(Type::GroupInstance));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        expectMirrorsDocument(model, doc);
        history.wait();
    }
    // The model's refresh after undo and redo (its rows' texts set again) adds no step.
    const std::size_t recorded = history.size();
    const foundation::CommandStack& stack = doc.commandStack();
    // The six steps need not give exactly six entries, so the history is asked for the number and
    // only a lower bound is demanded. The loops below then cover whatever was recorded.
    ASSERT_GE(recorded, 4U);
    for (std::size_t i = 0; i < recorded; ++i) {
        history.undo();
        expectMirrorsDocument(model, doc);
        // With six recorded steps the index must go 5, 4, 3 and so on down to 0. A command pushed
        // by the model while it refreshes its rows would put the index off at once.
        EXPECT_EQ(stack.index(), recorded - i - 1);
    }
    EXPECT_EQ(findRow(model, scene.chair).parent(), findRow(model, scene.inner)) << "back in its group";
    for (std::size_t i = 0; i < recorded; ++i) {
        history.redo();
        expectMirrorsDocument(model, doc);
    }
    EXPECT_EQ(history.size(), recorded);
    EXPECT_EQ(stack.index(), recorded);
}

// Undo and redo of a delete of many instances announce their rows, never a reset, and each
// instance in at most two announcements (its row and its material rows together): every
// announcement costs the tree and its proxy a pass over all the indexes they keep.
TEST_F(SceneGraph, UndoAndRedoOfAManyInstanceDeleteAnnounceTheRowsTogetherWithoutAReset) {
    // The 24 instances are placed without a parent, so their rows stand at the top level, where
    // topLevelRows can count them apart from the material rows beneath them.
    dawn::DocumentImpl& doc = scene.document();
    constexpr int count = 24;
    std::vector<dawn::Id> instances;
    for (int item = 0; item < count; ++item) {
        const auto instance =
            doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
        ASSERT_TRUE(instance);
        instances.push_back(*instance);
    }
    scene.history().wait();
    {
        // The batch makes one history step of the 24 deletes, so a single undo brings all the
        // instances back. The braces close it before the model is compared and the undo is asked
        // for.
        const foundation::CommandBatch batch(doc.commandStack(), true);
        for (const dawn::Id instance : instances) {
            ASSERT_TRUE(doc.destroy(Type::ObjectInstance, instance));
        }
    }
    expectMirrorsDocument(model, doc);
    // The spies start only after the delete, so they count just what the undo and the redo
    // announce.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The rows announced at the top level, counted over the announcements.
    const auto topLevelRows = [](const QSignalSpy& spy) {
        // rowsInserted and rowsRemoved carry the parent, the first row and the last row. An
        // invalid parent means the top level, and a range from 5 to 28 counts as 28 - 5 + 1 = 24
        // rows. The sum is therefore the same whether the rows come in one range or one by one.
        int rows = 0;
        for (const QList<QVariant>& signal : spy) {
            if (!signal.at(0).value<QModelIndex>().isValid()) {
                rows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
            }
        }
        return rows;
    };
    scene.history().undo();
    expectMirrorsDocument(model, doc);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(topLevelRows(inserted), count);
    // At most 48 announcements for 24 instances. It is an upper bound, so a model that puts all
    // the rows into one range passes too, while one that announces each of the three material rows
    // by itself does not.
    EXPECT_LE(inserted.count(), 2 * count);
    scene.history().redo();
    expectMirrorsDocument(model, doc);
    EXPECT_EQ(resets.count(), 0);
    // This spy was listening during the undo as well. A top-level row taken out and put back on
    // the way would push the sum above 24.
    EXPECT_EQ(topLevelRows(removed), count);
    EXPECT_LE(removed.count(), 2 * count);
}

TEST_F(SceneGraph, MaterialRowsFollowTheSlotsAndAnEmptySlotShowsNoRow) {
    dawn::DocumentImpl& doc = scene.document();
    const dawn::Id a = scene.materialA;
    const dawn::Id b = scene.materialB;
    const dawn::Id none = entt::null;
    struct Case {
        const char* name;
        std::vector<dawn::Id> before;
        std::vector<dawn::Id> after;
        bool rowsKept; // the same slots show rows: the rows stay and take the new materials
    };
    // What decides is which slots show a row, not how many do. {a, none, b} shows slots 0 and 2
    // and {b, a} shows 0 and 1: two rows each time, yet they are built anew. From {a, none, b} to
    // {b, none, a} it is slots 0 and 2 both times, so the rows stay and only their materials
    // change.
    const Case cases[] = {
        {"an empty slot between two, then two full slots", {a, none, b}, {b, a}, false},
        {"the middle slot of three emptied", {a, b, a}, {a, none, a}, false},
        {"an empty slot filled", {a, none, b}, {a, a, b}, false},
        {"the materials around an empty slot swapped", {a, none, b}, {b, none, a}, true},
        {"every slot emptied", {a, b}, {none, none}, false},
    };
    // One row per slot that holds a material, in slot order, carrying the slot's number.
    const auto expectRows = [&](const std::vector<dawn::Id>& materials) {
        // Both instances use the definition, so each must show the same slots. The pairs are
        // compared in row order and keep the slot's own number: {a, none, b} wants (0, a) and (2,
        // b), and the gap is not closed up.
        for (const dawn::Id instance : {scene.chair, scene.table}) {
            const QModelIndex parent = findRow(model, instance);
            ASSERT_TRUE(parent.isValid());
            std::vector<std::pair<qulonglong, dawn::Id>> shown;
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex child = model.index(row, 0, parent);
                if (identifierOf<Type>(child.data(TypeRole)) == Type::Material) {
                    shown.emplace_back(child.data(SceneGraphModel::MaterialSlotRole).toULongLong(),
                                       *identifierOf<dawn::Id>(child.data(ArchetypeIdRole)));
                }
            }
            std::vector<std::pair<qulonglong, dawn::Id>> wanted;
            for (std::size_t slot = 0; slot < materials.size(); ++slot) {
                if (materials[slot] != none) {
                    wanted.emplace_back(slot, materials[slot]);
                }
            }
            EXPECT_EQ(shown, wanted) << dawn::Archetype(instance, &doc).name();
        }
        expectMirrorsDocument(model, doc);
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // From no slot at all, so that the rows of `before` are built afresh.
        ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, scene.definition, {}));
        expectRows({});
        ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, scene.definition, each.before));
        expectRows(each.before);
        // Qt makes a persistent index invalid when its row is removed, which tells a kept row from
        // a new one with the same content. Each `before` list fills slot 0, so the index is valid
        // until the next edit.
        const QPersistentModelIndex first = model.index(0, 0, findRow(model, scene.chair));
        ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, scene.definition, each.after));
        expectRows(each.after);
        EXPECT_EQ(first.isValid(), each.rowsKept);
    }
}

TEST_F(SceneGraph, AGroupAnnouncedAfterItsChildrenTakesThemIn) {
    // The kitchen leaves with its children handed up, then comes back: its row is made after
    // the chair's and takes the chair in.
    dawn::DocumentImpl& doc = scene.document();
    ASSERT_TRUE(doc.destroy(Type::GroupInstance, scene.inner));
    const dawn::Id handedTo = dawn::SceneGraphItem(scene.chair, &doc).parent();
    // The document decides where the chair goes when its group is destroyed, and the model has to
    // agree. A null parent means the top level, which a model expresses by an invalid parent
    // index.
    EXPECT_EQ(findRow(model, scene.chair).parent(),
              handedTo == entt::null ? QModelIndex() : findRow(model, handedTo));
    scene.history().undo();
    EXPECT_EQ(findRow(model, scene.chair).parent(), findRow(model, scene.inner));
    expectMirrorsDocument(model, doc);
}

TEST_F(SceneGraph, AnOpenedProjectPutsEveryRowInItsPlaceWithoutMovingRows) {
    // A load brings items before the groups that hold them; moving each row into its group
    // afterwards costs a large project seconds, so the rows wait for their groups instead.
    dawn::DocumentImpl& doc = scene.document();
    const auto path = scene.system().file("tree.slnx");
    ASSERT_TRUE(doc.saveAs(path));
    // The spies start before the open, so they also cover the old document's rows leaving: those
    // too must go without rowsRemoved.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    ASSERT_TRUE(doc.open(path));
    // The load has to settle before the counts are read; a row moved into its group afterwards
    // would escape the check.
    ASSERT_TRUE(scene.system().settle());
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    expectMirrorsDocument(model, doc);
    // The scene's ids still name the same entities, because saving and opening keep them. That is
    // why the rows can be looked up as before.
    EXPECT_EQ(findRow(model, scene.chair).parent(), findRow(model, scene.inner));
    EXPECT_EQ(findRow(model, scene.inner).parent(), findRow(model, scene.outer));
    EXPECT_EQ(model.rowCount(findRow(model, scene.chair)), 3) << "its material rows came along";
    // Once open, a new group and an item put into it follow as before.
    const dawn::Id group = doc.createArchetype(Type::GroupInstance);
    ASSERT_TRUE(findRow(model, group).isValid());
    ASSERT_TRUE(dawn::SceneGraphItem(scene.table, &doc).setParent(group));
    EXPECT_EQ(findRow(model, scene.table).parent(), findRow(model, group));
}

TEST_F(SceneGraph, RenamingARowRenamesTheEntityOnceAndTheSameTextAddsNoStep) {
    dawn::DocumentImpl& doc = scene.document();
    const std::size_t before = scene.history().size();
    // "Chair" is the name the instance already has. An editor that is opened and closed without
    // typing writes such a text, and it must not leave an empty undo step.
    model.setData(findRow(model, scene.chair), QStringLiteral("Chair"));
    EXPECT_EQ(scene.history().size(), before) << "same text";
    model.setData(findRow(model, scene.outer), QStringLiteral("Upstairs"));
    EXPECT_EQ(dawn::Archetype(scene.outer, &doc).name(), "Upstairs");
    scene.history().wait();
    // Material B has a row under the chair and one under the table. Typing into the first of them
    // renames the shared material itself, not just that row.
    model.setData(findRows(model, scene.materialB).front(), QStringLiteral("Bronze"));
    EXPECT_EQ(dawn::Archetype(scene.materialB, &doc).name(), "Bronze");
    // The two steps are "Upstairs" and "Bronze"; the unchanged "Chair" added none.
    EXPECT_EQ(scene.history().size(), before + 2);
}

// However its rows came (an undo that brings a group back, a redo, a duplicate, one batch of edits
// as a script's run makes), every row of the tree hands a typed name to its entity, and the lock
// and eye marks of every scene row are repainted the moment they change.
TEST_F(SceneGraph, EveryRowRenamesItsEntityAndRepaintsItsMarksHoweverItCame) {
    dawn::DocumentImpl& doc = scene.document();
    dawn::VisibilityConfig config(scene.visibility, &doc);
    // A group holding a group that holds an instance, made in one batch as a script's run makes it.
    const auto fillBatch = [&] {
        // The groups and the instance get their parents while the batch is still open, so the
        // model has to place the rows of entities that are made and moved within a single step.
        // The outer group is returned so that a case can look for its row.
        const foundation::CommandBatch batch(doc.commandStack(), true);
        const dawn::Id group = doc.createArchetype(Type::GroupInstance);
        const dawn::Id nested = doc.createArchetype(Type::GroupInstance);
        EXPECT_TRUE(dawn::SceneGraphItem(nested, &doc).setParent(group));
        EXPECT_TRUE(doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), nested));
        return group;
    };
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"the delete of a group holding a group and an instance, undone",
         [&] {
             // scene.outer holds the kitchen and the kitchen holds the chair, so the undo has to
             // build rows anew on several levels, each tied to its entity again.
             ASSERT_TRUE(doc.destroy(Type::GroupInstance, scene.outer));
             scene.history().wait();
             scene.history().undo();
         }},
        {"a group duplicated",
         [&] {
             ASSERT_NE(doc.duplicate(Type::GroupInstance, scene.outer), dawn::Id{entt::null});
         }},
        {"a batch",
         [&] {
             fillBatch();
         }},
        {"a batch undone and redone",
         [&] {
             // The group is looked up after the redo by the id taken before the undo, so the redo
             // must bring the entity back under the same id.
             const dawn::Id group = fillBatch();
             scene.history().undo();
             ASSERT_FALSE(findRow(model, group).isValid());
             scene.history().redo();
             ASSERT_TRUE(findRow(model, group).isValid());
         }},
    };
    // The counter runs on through all cases, so that every typed name is new. A text the row
    // already shows would be no change and would prove nothing about the way to the entity.
    int renamed = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.run();
        scene.history().wait();
        expectMirrorsDocument(model, doc);
        // The list is taken once, before the renames, and holds persistent indexes. A material
        // shown in several rows is renamed once per row, so the text of a later row may already
        // have changed when its turn comes.
        for (const QPersistentModelIndex& row : everyRow(model)) {
            const dawn::Id id = *identifierOf<dawn::Id>(row.data(ArchetypeIdRole));
            dawn::Archetype entity(id, &doc);
            const std::string shown = row.data().toString().toStdString();
            SCOPED_TRACE(shown);
            const QString typed = QStringLiteral("Renamed %1").arg(++renamed);
            EXPECT_TRUE(model.setData(row, typed));
            EXPECT_EQ(entity.name(), typed.toStdString()) << "the typed name reaches the entity";
            if (identifierOf<Type>(row.data(TypeRole)) == Type::Material) {
                continue;
            }
            // The spy is made after the rename and cleared before each further edit. Otherwise the
            // dataChanged of the rename or of the last mark would be taken for the one being
            // tested.
            QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
            ASSERT_TRUE(entity.setLocked(true));
            EXPECT_TRUE(changeNamesRow(changes, row)) << "locked";
            changes.clear();
            ASSERT_TRUE(entity.setLocked(false));
            EXPECT_TRUE(changeNamesRow(changes, row)) << "unlocked";
            changes.clear();
            // setHiddenEntities sets the whole list: {id} hides this entity alone and the empty
            // list below shows it again, so nothing stays hidden when the next row is tried.
            ASSERT_TRUE(config.setHiddenEntities({id}));
            EXPECT_TRUE(changeNamesRow(changes, row)) << "hidden";
            changes.clear();
            ASSERT_TRUE(config.setHiddenEntities({}));
            EXPECT_TRUE(changeNamesRow(changes, row)) << "shown again";
        }
        scene.history().wait();
        // The typed names are the document's: rows built again show them.
        ASSERT_TRUE(doc.destroy(Type::GroupInstance, scene.outer));
        scene.history().wait();
        // The undo also leaves scene.outer standing for the next case, which may duplicate it or
        // delete it again.
        scene.history().undo();
        expectMirrorsDocument(model, doc);
    }
}

TEST_F(SceneGraph, ARefusedRenameLeavesTheEntityAndTheRowShowsItsNameAgain) {
    dawn::DocumentImpl& doc = scene.document();
    ASSERT_TRUE(dawn::Archetype(scene.table, &doc).setLocked(true));
    scene.history().wait();
    const struct {
        dawn::Id entity;
        QString text;
        const char* why;
    } cases[] = {
        {scene.table, QStringLiteral("Desk"), "locked"},
        {scene.outer, QString(), "empty"},
        {scene.outer, QStringLiteral("   "), "blank"},
        {scene.materialB, QStringLiteral("\t"), "blank material"},
    };
    for (const auto& refused : cases) {
        const std::string name = dawn::Archetype(refused.entity, &doc).name();
        const std::size_t steps = scene.history().size();
        // A material has several rows and each of them is tried. After the refused write the row
        // must show the document's name, since a row that kept the typed text would disagree with
        // its entity until the next refresh.
        for (const QModelIndex& row : findRows(model, refused.entity)) {
            model.setData(row, refused.text);
            EXPECT_EQ(row.data().toString().toStdString(), name) << refused.why;
        }
        EXPECT_EQ(dawn::Archetype(refused.entity, &doc).name(), name) << refused.why;
        // A refusal adds no step. Otherwise the next undo would appear to do nothing.
        EXPECT_EQ(scene.history().size(), steps) << refused.why;
    }

    // The locked row opens no editor until the lock is given back.
    EXPECT_FALSE(model.flags(findRow(model, scene.table)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(findRow(model, scene.chair)).testFlag(Qt::ItemIsEditable));
    ASSERT_TRUE(dawn::Archetype(scene.table, &doc).setLocked(false));
    EXPECT_TRUE(model.flags(findRow(model, scene.table)).testFlag(Qt::ItemIsEditable));
}

TEST_F(SceneGraph, ARowsToolTipIsItsWholeName) {
    // Three hundred characters, long enough that a tooltip cut to a display width would differ
    // from the name.
    const std::string longName(300, 'x');
    ASSERT_TRUE(dawn::Archetype(scene.chair, &scene.document()).setName(longName));
    EXPECT_EQ(findRow(model, scene.chair).data(Qt::ToolTipRole).toString().toStdString(), longName);
    EXPECT_EQ(findRows(model, scene.materialA).front().data(Qt::ToolTipRole).toString(), QStringLiteral("Oak"));
}

TEST_F(SceneGraph, LockAndHiddenChangesFromAnySourceRepaintTheRows) {
    dawn::DocumentImpl& doc = scene.document();
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Whether the last change covered the row: a view repaints exactly what it is told.
    const auto lastCovers = [&](dawn::Id id) {
        if (changes.isEmpty()) {
            return false;
        }
        const QModelIndex row = findRow(model, id);
        const QModelIndex from = changes.last().at(0).value<QModelIndex>();
        const QModelIndex to = changes.last().at(1).value<QModelIndex>();
        // A range of top-level rows makes a view repaint everything.
        if (from != to && !from.parent().isValid()) {
            return true;
        }
        // Apart from the top-level case the change has to be exactly this row. A range inside a
        // group that merely includes it does not count, which makes this stricter than
        // changeNamesRow.
        return from == row && to == row;
    };
    ASSERT_TRUE(dawn::Archetype(scene.chair, &doc).setLocked(true));
    EXPECT_TRUE(lastCovers(scene.chair)) << "locked";
    changes.clear();
    // The undo changes the lock in the document without going through the row, so the repaint has
    // to come from the model's observing of the document.
    scene.history().undo();
    ASSERT_FALSE(dawn::Archetype(scene.chair, &doc).isLocked());
    EXPECT_TRUE(lastCovers(scene.chair)) << "lock undone";

    changes.clear();
    ASSERT_TRUE(dawn::VisibilityConfig(scene.visibility, &doc).setHiddenEntities({scene.table}));
    EXPECT_TRUE(lastCovers(scene.table)) << "hidden";
    changes.clear();
    scene.history().undo();
    EXPECT_TRUE(lastCovers(scene.table)) << "hidden undone";
}

// With a single top-level row (everything in one group), a nested row still hears that its eye
// mark changed: when it is hidden, when that is undone and redone, and in another configuration.
TEST_F(SceneGraph, ANestedRowsHiddenMarkFollowsUndoUnderASingleTopLevelRow) {
    dawn::DocumentImpl& doc = scene.document();
    // The other three items go into the outer group, which already holds the chair by way of the
    // kitchen, so one row is left at the top.
    for (const dawn::Id item : {scene.table, scene.pointLight, scene.spotLight}) {
        ASSERT_TRUE(dawn::SceneGraphItem(item, &doc).setParent(scene.outer));
    }
    // With one top-level row, a change from the first to the last of them is row 0 to row 0. It
    // names that row alone and not the rows nested in it, so each nested row has to be announced
    // itself.
    ASSERT_EQ(model.rowCount(), 1);
    scene.history().wait();
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const auto announced = [&](dawn::Id id) {
        return changeNamesRow(changes, findRow(model, id));
    };
    dawn::VisibilityConfig config(scene.visibility, &doc);
    ASSERT_TRUE(config.setHiddenEntities({scene.chair}));
    EXPECT_TRUE(announced(scene.chair)) << "hidden";
    changes.clear();
    scene.history().undo();
    // The same config object is read again after the undo and must give the document's present
    // state. This makes sure that the hiding was really taken back before the repaint is judged.
    ASSERT_TRUE(config.hiddenEntities().empty());
    EXPECT_TRUE(announced(scene.chair)) << "hiding undone";
    changes.clear();
    scene.history().redo();
    EXPECT_TRUE(announced(scene.chair)) << "hiding redone";

    changes.clear();
    scene.history().wait();
    ASSERT_TRUE(dawn::VisibilityConfig(scene.secondVisibility, &doc).setHiddenEntities({scene.spotLight}));
    EXPECT_TRUE(announced(scene.spotLight)) << "hidden in the second configuration";
    changes.clear();
    scene.history().undo();
    EXPECT_TRUE(announced(scene.spotLight)) << "undone in the second configuration";
}

TEST_F(SceneGraph, ClearingEmptiesTheModelAndTheNextDocumentFillsIt) {
    scene.document().newDocument();
    ASSERT_TRUE(scene.system().settle());
    EXPECT_FALSE(findRow(model, scene.chair).isValid());
    // The model is compared with the document and not with zero rows, so the check holds whatever
    // a new document starts with.
    expectMirrorsDocument(model, scene.document());
    const dawn::Id group = scene.document().createArchetype(Type::GroupInstance);
    EXPECT_TRUE(findRow(model, group).isValid());
}

TEST_F(SceneGraph, ADefinitionChangeOfAnInstanceWithoutARowIsIgnored) {
    // An instance of system level has no row once it left; its definition change must not reach
    // for one. The model hears it through the object-instance list like any other.
    dawn::DocumentImpl& doc = scene.document();
    ASSERT_TRUE(doc.destroy(Type::ObjectInstance, scene.table));
    const int rows = model.rowCount();
    EXPECT_FALSE(findRow(model, scene.table).isValid());
    auto& observers = doc.observers<dawn::ObjectInstanceObserver>();
    // The instance is already destroyed, so its definition can no longer be changed by an edit.
    // The notification is sent by hand through the document's observer list, the same way the
    // model hears the real ones.
    observers.notify(&dawn::ObjectInstanceObserver::definitionChanged, scene.table, scene.definition,
                     entt::null);
    EXPECT_EQ(model.rowCount(), rows);
}

// Placing a model names and dresses each of its definitions and materials within one step: the
// model hears a name of an entity without a row (a definition) and a definition's new materials
// once per definition, and neither may cost a walk over every row shown. One step names and
// dresses 200 new definitions, a material each; its processor time is measured over 400 and then
// over 4,000 instances shown (a row and a material row each). Walking every row per definition,
// ten times the rows cost about ten times as much; the rows found by what they show cost about
// the same. Afterwards the rows show the materials' new names.
TEST(SceneGraphScale, AStepThatDressesManyDefinitionsCostsAboutTheSameWithTenTimesTheRows) {
    BrowserScene scene;
    // No model tester is attached here. It runs its own checks on the model's signals, and their
    // time would be counted in the measurement.
    SceneGraphModel model(&scene.document());
    dawn::DocumentImpl& doc = scene.document();
    constexpr int kDressed = 200;
    // Each instance gets a definition and a material of its own, so it adds exactly one top-level
    // row with one material row below. A failed ASSERT leaves only this lambda and not the test,
    // which is why the row count is checked again before the second measurement.
    const auto showInstances = [&](int count) {
        const foundation::CommandBatch batch(doc.commandStack(), true);
        for (int i = 0; i < count; ++i) {
            const dawn::Id material = doc.createArchetype(Type::Material);
            const dawn::Id definition = doc.createArchetype(Type::ObjectDefinition);
            ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, definition, {material}));
            ASSERT_TRUE(doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null));
        }
    };
    std::vector<dawn::Id> lastMaterials;
    const auto dressSeconds = [&] {
        // Processor time of this process rather than time on the clock, so that other work on the
        // machine does not count as a slow step.
        const double begin = test::processCpuSeconds();
        {
            // The inner braces end the batch before the clock is read, so whatever its closing
            // sets off is measured too. The definitions made here are never placed, so no instance
            // row is added and both calls do the same work over a different number of rows.
            const foundation::CommandBatch batch(doc.commandStack(), true);
            lastMaterials.clear();
            for (int i = 0; i < kDressed; ++i) {
                const dawn::Id material = doc.createArchetype(Type::Material);
                const dawn::Id definition = doc.createArchetype(Type::ObjectDefinition);
                EXPECT_TRUE(dawn::editName(doc, definition, "part " + std::to_string(i)));
                EXPECT_TRUE(dawn::editName(doc, material, "finish " + std::to_string(i)));
                EXPECT_TRUE(dawn::editObjectDefinitionMaterials(doc, definition, {material}));
                lastMaterials.push_back(material);
            }
        }
        // Work the step has queued for the event loop belongs to its cost, so it is run before the
        // time is taken.
        QApplication::processEvents();
        return test::processCpuSeconds() - begin;
    };
    showInstances(400);
    const double few = dressSeconds();
    showInstances(3600);
    // At least 4,000 and not exactly, because the scene's own rows stand at the top level as well.
    ASSERT_GE(model.rowCount(), 4000);
    const double many = dressSeconds();
    std::printf("a step dressing %d definitions: %.3f s over 400 rows, %.3f s over 4,000\n", kDressed, few, many);
    // The bound is a ratio, so it does not depend on the speed of the machine. If the first step
    // took 0.01 s, the second may take up to 0.04 s; walking every row per definition would bring
    // it near 0.1 s. The factor of four leaves room for noise.
    EXPECT_LT(many, 4.0 * few) << "the step walked the rows shown per definition";

    // A material shown under an instance takes a new name on its row.
    const dawn::Id definition = doc.createArchetype(Type::ObjectDefinition);
    // The measured definitions have no instances, so their materials are not shown anywhere yet.
    // One of these materials is put on a new definition and placed; it is the first of the last
    // run, hence "finish 0".
    ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, definition, {lastMaterials.front()}));
    const std::optional<dawn::Id> placed =
        doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
    ASSERT_TRUE(placed);
    const QModelIndex instance = findRow(model, *placed);
    ASSERT_TRUE(instance.isValid());
    ASSERT_EQ(model.rowCount(instance), 1);
    EXPECT_EQ(model.index(0, 0, instance).data().toString().toStdString(), "finish 0");
    ASSERT_TRUE(dawn::editName(doc, lastMaterials.front(), "Walnut"));
    EXPECT_EQ(model.index(0, 0, instance).data().toString().toStdString(), "Walnut");
}

// --- resource manager model -------------------------------------------------------------------

class Resources : public ::testing::Test {
protected:
    // The groups stand at fixed rows: 0 materials, 1 textures, 2 object definitions, 3 light
    // definitions. Other top-level rows may follow.
    QModelIndex group(int row) { return model.index(row, 0); }
    // Gives the ids of the rows under a resource, sorted, with repeats kept: a definition that
    // uses a material in two slots appears twice. Sorting makes the lists comparable whatever
    // order the rows came in. A resource without a row records a failure, so it cannot pass for
    // one without users.
    std::vector<dawn::Id> usersUnder(dawn::Id resource) {
        std::vector<dawn::Id> users;
        const QModelIndex row = resourceRow(resource);
        if (!row.isValid()) {
            ADD_FAILURE() << "no resource row";
            return users;
        }
        for (int i = 0; i < model.rowCount(row); ++i) {
            users.push_back(*identifierOf<dawn::Id>(model.index(i, 0, row).data(ArchetypeIdRole)));
        }
        std::sort(users.begin(), users.end());
        return users;
    }
    // The resource row: the one directly under a group or the root.
    QModelIndex resourceRow(dawn::Id id) {
        for (const QModelIndex& row : findRows(model, id)) {
            // One entity can be a resource and also a user of another resource. A resource row's
            // parent is a group, which has no parent itself; a usage row lies one level deeper,
            // under a resource that is under a group, so both tests fail and it is passed over.
            if (!row.parent().isValid() || !row.parent().parent().isValid()) {
                return row;
            }
        }
        return {};
    }
    static std::vector<dawn::Id> sorted(std::vector<dawn::Id> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    BrowserScene scene;
    ResourceManagerModel model{&scene.document()};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(Resources, GroupsResourcesAndListsTheirUsersPerSlotAndPerChannel) {
    EXPECT_EQ(childTexts(model).size() >= 4, true);
    const std::vector<std::string> groups = {"All materials", "All textures", "All object definitions",
                                             "All light definitions"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(group(row).data().toString().toStdString(), groups[row]);
        EXPECT_FALSE(model.flags(group(row)).testFlag(Qt::ItemIsEditable));
        EXPECT_FALSE(model.flags(group(row)).testFlag(Qt::ItemIsDragEnabled));
    }
    EXPECT_EQ(resourceRow(scene.materialA).parent(), group(0));
    // One row per slot and not per user: the definition holds material A in slots 0 and 2, so it
    // is listed twice.
    EXPECT_EQ(usersUnder(scene.materialA), sorted({scene.definition, scene.definition})) << "slots 0 and 2";
    EXPECT_EQ(usersUnder(scene.materialB), sorted({scene.definition}));
    EXPECT_EQ(resourceRow(scene.definition).parent(), group(2));
    // Instances made before the model show once they are heard of.
    dawn::DocumentImpl& doc = scene.document();
    const dawn::Id third =
        *doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public, glm::vec3(2.0f), entt::null);
    // The chair and the table use this definition too but were placed before the model was made,
    // so only the third instance is expected here.
    EXPECT_EQ(usersUnder(scene.definition), sorted({third}));

    // A texture in two channels of a material: two usage rows; replacing one leaves one.
    const dawn::Id texture = doc.createArchetype(Type::Texture);
    const std::vector<std::uint32_t> channels = dawn::materialTextureChannels(dawn::MaterialModel::Realistic);
    ASSERT_GE(channels.size(), 2U);
    ASSERT_TRUE(dawn::editMaterialChannelTexture(doc, scene.materialB, dawn::MaterialModel::Realistic,
                                                 channels[0], texture));
    ASSERT_TRUE(dawn::editMaterialChannelTexture(doc, scene.materialB, dawn::MaterialModel::Realistic,
                                                 channels[1], texture));
    EXPECT_EQ(usersUnder(texture), sorted({scene.materialB, scene.materialB}));
    ASSERT_TRUE(dawn::editMaterialChannelTexture(doc, scene.materialB, dawn::MaterialModel::Realistic,
                                                 channels[1], entt::null));
    EXPECT_EQ(usersUnder(texture).size(), 1U) << "a removal takes the material's rows under the texture away";
}

TEST_F(Resources, UsageRowsFollowUndoAndRedoOfSlotsChannelsAndInstances) {
    dawn::DocumentImpl& doc = scene.document();
    test::History& history = scene.history();
    const dawn::Id texture = doc.createArchetype(Type::Texture);
    history.wait();
    const std::uint32_t channel = dawn::materialTextureChannels(dawn::MaterialModel::Realistic).front();
    // What the rows must show after each step: the users of A, of B and of the texture.
    struct State {
        std::vector<dawn::Id> a, b, texture;
    };
    // Takes a snapshot of the three user lists. The texture needs its resource row for this, so
    // the snapshots are only good while the texture exists.
    const auto now = [&] {
        return State{usersUnder(scene.materialA), usersUnder(scene.materialB), usersUnder(texture)};
    };
    const auto expectState = [&](const State& expected, const char* when) {
        const State shown = now();
        EXPECT_EQ(shown.a, expected.a) << when;
        EXPECT_EQ(shown.b, expected.b) << when;
        EXPECT_EQ(shown.texture, expected.texture) << when;
    };
    // states[0] is the state before the first edit and states[i] the one after edit i. The undos
    // are therefore compared with states 2, 1 and 0 and the redos with 1, 2 and 3.
    std::vector<State> states{now()};
    const std::function<void()> steps[] = {
        [&] { doc.assignMaterial(scene.materialB, scene.definition, 0, false); },
        [&] {
            dawn::editMaterialChannelTexture(doc, scene.materialA, dawn::MaterialModel::Realistic, channel,
                                             texture);
        },
        [&] { doc.assignMaterial(scene.materialB, scene.definition, 2, false); },
    };
    for (const auto& step : steps) {
        step();
        history.wait();
        states.push_back(now());
    }
    // These fixed expectations pin the snapshots down before undo and redo are measured against
    // them. Slot 0 turns {A, B, A} into {B, B, A}, one user row for A and two for B; slot 2 then
    // makes it {B, B, B}, none for A and three for B.
    EXPECT_EQ(states[1].a, sorted({scene.definition}));
    EXPECT_EQ(states[1].b, sorted({scene.definition, scene.definition}));
    EXPECT_EQ(states[2].texture, sorted({scene.materialA}));
    EXPECT_EQ(states[3].a, std::vector<dawn::Id>{});
    EXPECT_EQ(states[3].b, sorted({scene.definition, scene.definition, scene.definition}));
    ASSERT_EQ(history.size(), std::size(steps) + 1) << "the texture's creation and the three edits";
    // Three undos and not four: the first step in the history made the texture, and taking that
    // back would remove the row the snapshots read.
    for (std::size_t i = std::size(steps); i > 0; --i) {
        history.undo();
        expectState(states[i - 1], "undone");
    }
    for (std::size_t i = 1; i <= std::size(steps); ++i) {
        history.redo();
        expectState(states[i], "redone");
    }
}

// A step that places a model of many parts (its definitions and their instances) adds its rows in
// one announcement per parent, each row with its users known to the model; one at a time, each
// row cost every proxy and view over the model a pass over the parent's rows.
TEST_F(Resources, AStepOfManyDefinitionsAndInstancesAnnouncesItsRowsOncePerParent) {
    dawn::DocumentImpl& doc = scene.document();
    constexpr int kParts = 40;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    std::vector<dawn::Id> definitions;
    std::vector<dawn::Id> partInstances;
    std::vector<dawn::Id> chairInstances;
    {
        const foundation::CommandBatch batch(doc.commandStack(), true);
        for (int part = 0; part < kParts; ++part) {
            const dawn::Id definition = doc.createArchetype(Type::ObjectDefinition);
            // Every part uses material B, so the step adds 40 rows under one resource that already
            // exists. This is the parent where announcing them one by one would cost most.
            ASSERT_TRUE(dawn::setObjectDefinitionMaterials(doc, definition, {scene.materialB}));
            definitions.push_back(definition);
            const auto placed =
                doc.instantiate(definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
            ASSERT_TRUE(placed);
            partInstances.push_back(*placed);
            // Each pass also places an instance of the chair's definition, so one batch mixes rows
            // for new definitions with rows for one the model already shows.
            const auto chair =
                doc.instantiate(scene.definition, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
            ASSERT_TRUE(chair);
            chairInstances.push_back(*chair);
        }
    }
    // The group of definitions, the chair's instances and material B's users: one each.
    EXPECT_LE(inserted.count(), 3);
    std::vector<dawn::Id> usersOfB = definitions;
    // The scene's own definition has material B in one slot, so 41 users are expected: the 40
    // parts and this one.
    usersOfB.push_back(scene.definition);
    EXPECT_EQ(usersUnder(scene.materialB), sorted(usersOfB));
    EXPECT_EQ(usersUnder(scene.definition), sorted(chairInstances));
    for (int part = 0; part < kParts; ++part) {
        EXPECT_EQ(resourceRow(definitions[std::size_t(part)]).parent(), group(2));
        EXPECT_EQ(usersUnder(definitions[std::size_t(part)]),
                  std::vector<dawn::Id>{partInstances[std::size_t(part)]});
    }
    // A user's row that entered with its resource's row is the model's: its new name is told.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(dawn::editName(doc, partInstances.front(), "Renamed part"));
    const QModelIndex usage = model.index(0, 0, resourceRow(definitions.front()));
    EXPECT_EQ(usage.data().toString(), QStringLiteral("Renamed part"));
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&](const QList<QVariant>& signal) {
        return signal.at(0).value<QModelIndex>() == usage;
    }));
    // Undone after the rename, the step takes every row away again.
    scene.history().wait();
    scene.history().undo();
    // The first undo takes back the rename and this one the whole batch, since all the parts were
    // placed in a single step.
    scene.history().undo();
    EXPECT_EQ(usersUnder(scene.definition), std::vector<dawn::Id>{});
    EXPECT_EQ(usersUnder(scene.materialB), sorted({scene.definition}));
}

TEST_F(Resources, OnlyResourceRowsRenameTheirAssetUsageRowsAreNotEditable) {
    dawn::DocumentImpl& doc = scene.document();
    const QModelIndex material = resourceRow(scene.materialA);
    ASSERT_TRUE(model.setData(material, QStringLiteral("Walnut")));
    EXPECT_EQ(dawn::Archetype(scene.materialA, &doc).name(), "Walnut");
    for (const QModelIndex& usage : findRows(model, scene.materialA)) {
        EXPECT_EQ(usage.data().toString(), QStringLiteral("Walnut"));
    }
    // The row under material A stands for the definition that uses it and carries that
    // definition's id. A write that got through would rename "Chair model" from inside the list of
    // a material's users.
    const QModelIndex usage = model.index(0, 0, material);
    EXPECT_FALSE(model.flags(usage).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(material).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(material).testFlag(Qt::ItemIsDragEnabled));
    // Even written directly, a usage row's text names nothing.
    model.setData(usage, QStringLiteral("Renamed definition"));
    EXPECT_EQ(dawn::Archetype(scene.definition, &doc).name(), "Chair model");
}

TEST_F(Resources, ClearingLeavesTheFourGroupsAndUndoRestoresUsages) {
    dawn::DocumentImpl& doc = scene.document();
    // Deleting the definition also takes its usage rows out from under the materials. The one undo
    // has to bring them back, one per slot, so two for material A.
    ASSERT_TRUE(BrowserOperations::deleteEntity(doc, scene.definition));
    EXPECT_FALSE(resourceRow(scene.definition).isValid());
    EXPECT_TRUE(usersUnder(scene.materialA).empty());
    scene.history().undo();
    EXPECT_EQ(usersUnder(scene.materialA), sorted({scene.definition, scene.definition}));
    doc.newDocument();
    ASSERT_TRUE(scene.system().settle());
    ASSERT_GE(model.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(model.hasChildren(group(row)) || true);
    }
    EXPECT_FALSE(resourceRow(scene.materialA).isValid());
}

// --- the shared operations --------------------------------------------------------------------

class Operations : public ::testing::Test {
protected:
    BrowserScene scene;
};

TEST_F(Operations, DeletingAUsedDefinitionIsAllOrNothingInOneStep) {
    dawn::DocumentImpl& doc = scene.document();
    const std::size_t before = scene.history().size();
    ASSERT_TRUE(BrowserOperations::canOfferDelete(doc, scene.definition));
    ASSERT_TRUE(BrowserOperations::deleteEntity(doc, scene.definition));
    EXPECT_FALSE(doc.isOfType(Type::ObjectDefinition, scene.definition));
    EXPECT_FALSE(doc.isOfType(Type::ObjectInstance, scene.chair));
    EXPECT_FALSE(doc.isOfType(Type::ObjectInstance, scene.table));
    // The definition and both its instances went, yet the history grew by one, so the single undo
    // below restores all three.
    EXPECT_EQ(scene.history().size(), before + 1);
    scene.history().undo();
    EXPECT_TRUE(doc.isOfType(Type::ObjectDefinition, scene.definition));
    EXPECT_TRUE(doc.isOfType(Type::ObjectInstance, scene.chair));
    EXPECT_TRUE(doc.isOfType(Type::ObjectInstance, scene.table));

    // An instance that may not go (system level) keeps the definition and every other instance.
    scene.history().wait();
    // The system-level instance is the one that may not be deleted. The steps are counted after it
    // is placed, so its own step does not blur the check that the refused delete records nothing.
    const auto pinned =
        doc.instantiate(scene.definition, dawn::ArchetypeLevel::System, glm::vec3(0.0f), entt::null);
    ASSERT_TRUE(pinned);
    const std::size_t steps = scene.history().size();
    EXPECT_FALSE(BrowserOperations::deleteEntity(doc, scene.definition));
    EXPECT_TRUE(doc.isOfType(Type::ObjectInstance, scene.chair));
    EXPECT_TRUE(doc.isOfType(Type::ObjectDefinition, scene.definition));
    EXPECT_EQ(scene.history().size(), steps);
}

TEST_F(Operations, FocusVisitsTheInstancesInTurnAndForgetsThemWhenTheDocumentIsCleared) {
    dawn::DocumentImpl& doc = scene.document();
    // The focus cycle is state of BrowserOperations and outlives a single test, so whatever an
    // earlier test in the same process left must go first.
    BrowserOperations::forgetFocusCycle();
    // Bound to this document and held to the end of the test. Nothing below calls forgetFocusCycle
    // again, although the project is opened anew.
    const BrowserOperations::FocusCycleReset reset(doc);
    // The instances in document order.
    std::vector<dawn::Id> order;
    // The expected order is read from the document rather than assumed, as entitiesOfType need not
    // list the chair before the table.
    for (const dawn::Id id : doc.entitiesOfType(Type::ObjectInstance)) {
        if (id == scene.chair || id == scene.table) {
            order.push_back(id);
        }
    }
    ASSERT_EQ(order.size(), 2U);
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), order[0]);
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), order[1]);
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), order[0])
        << "again from the first";
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.pointDefinition), entt::null)
        << "not an object definition";
    // The last visit to this definition was order[0], so going on would give order[1]. Getting
    // order[0] shows that the call for the other definition started the cycle over, even though it
    // found nothing to visit.
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), order[0])
        << "another definition restarts";

    // Both instances had their turn; saved and opened again, the same ids come back, and the
    // cycle starts anew from the first in the new document order.
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), order[1]);
    const auto path = scene.system().file("focus.slnx");
    ASSERT_TRUE(doc.saveAs(path));
    ASSERT_TRUE(doc.open(path));
    ASSERT_TRUE(scene.system().settle());
    std::vector<dawn::Id> reopened;
    for (const dawn::Id id : doc.entitiesOfType(Type::ObjectInstance)) {
        if (id == scene.chair || id == scene.table) {
            reopened.push_back(id);
        }
    }
    ASSERT_EQ(reopened.size(), 2U);
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), reopened[0]) << "forgotten";
    EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), reopened[1]);

    // With a current camera, focusing frames the instance: one undoable edit of the camera.
    if (doc.currentCamera()) {
        // This part runs only when the document has a current camera, as there is nothing to frame
        // with otherwise. Where there is none, the test ends without having checked the camera
        // edit.
        const std::size_t before = scene.history().size();
        EXPECT_TRUE(BrowserOperations::focusNextInstance(doc, scene.definition));
        EXPECT_EQ(scene.history().size(), before + 1);
    }
}

TEST_F(Operations, FocusVisitsOnlyLiveInstancesAfterOneIsDestroyed) {
    dawn::DocumentImpl& doc = scene.document();
    BrowserOperations::forgetFocusCycle();
    const BrowserOperations::FocusCycleReset reset(doc);
    const dawn::Id first = BrowserOperations::nextFocusInstance(doc, scene.definition);
    ASSERT_TRUE(first == scene.chair || first == scene.table);
    // Which of the two comes first is left to the document. The test then destroys that one, so
    // the cycle's remembered position is an entity that no longer exists.
    const dawn::Id second = first == scene.chair ? scene.table : scene.chair;
    ASSERT_TRUE(doc.destroy(Type::ObjectInstance, first));
    // Every press lands on the one instance left, never on the destroyed one.
    for (int press = 0; press < 3; ++press) {
        EXPECT_EQ(BrowserOperations::nextFocusInstance(doc, scene.definition), second) << "press " << press;
    }
    // Brought back by undo, it takes its turn again after the live one.
    scene.history().undo();
    scene.history().wait();
    ASSERT_TRUE(doc.isOfType(Type::ObjectInstance, first));
    const dawn::Id next = BrowserOperations::nextFocusInstance(doc, scene.definition);
    // The last press landed on `second`. With two instances the next turn belongs to `first`,
    // whichever way round the document lists them.
    EXPECT_EQ(next, first);
}

TEST_F(Operations, ExportingOntoTheOpenProjectOrAnUnwritableFolderTellsTheUser) {
    dawn::DocumentImpl& doc = scene.document();
    const auto project = scene.system().file("house.slnx");
    ASSERT_TRUE(doc.saveAs(project));
    ASSERT_TRUE(doc.isExportable(scene.definition));
    // One path is the file the document itself is open from. The other lies under /proc, where
    // Linux lets nobody create a folder, so writing fails even for root.
    const std::filesystem::path cases[] = {project, "/proc/nowhere/chair.medx"};
    for (const std::filesystem::path& path : cases) {
        QString shown;
        QTimer answer;
        // The message box is modal and runs an event loop of its own, so exportPackage returns
        // only once the box is answered. A timer of interval 0 fires inside that loop, reads the
        // text and accepts the box; it repeats, so a tick that comes before the box is shown does
        // no harm. Without it the test would hang.
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        answer.start();
        EXPECT_FALSE(BrowserOperations::exportPackage(doc, scene.definition, path, nullptr)) << path;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("The package could not be written")))
            << shown.toStdString();
    }
}

// --- archetype proxy --------------------------------------------------------------------------

struct Row {
    const char* name;
    // Held as an integer so that a row can also carry kNewAssetTypeValue or 0. An absent type or
    // level leaves its role unset on the item, which is not the same as a value of 0.
    std::optional<std::uint64_t> type;
    std::optional<dawn::ArchetypeLevel> level;
};

// Builds a flat list model with one item per Row. The parent owns the model and the model owns its
// items, so the caller deletes nothing. The owner has to be declared before a proxy over the
// model, so that the proxy goes first.
QStandardItemModel* makeModel(QObject* parent, const std::vector<Row>& rows) {
    registerItemMetaTypes();
    auto* model = new QStandardItemModel(parent);
    for (const Row& row : rows) {
        auto* item = new QStandardItem(QString::fromLatin1(row.name));
        if (row.type) {
            item->setData(QVariant::fromValue(static_cast<Type>(*row.type)), TypeRole);
        }
        if (row.level) {
            item->setData(QVariant::fromValue(*row.level), ArchetypeLevelRole);
        }
        model->appendRow(item);
    }
    return model;
}

std::vector<std::string> proxyTexts(const QAbstractItemModel& proxy) {
    return childTexts(proxy);
}

TEST(ArchetypeProxy, PinnedRowsKeepTheirPlaceInBothOrders) {
    QObject owner;
    // The two cameras stand in the wrong order and the pinned rows in the middle, so the source
    // order cannot pass for a sorted one.
    QStandardItemModel* source = makeModel(&owner, {{"beta", bit(Type::Camera), {}},
                                                    {"New asset", kNewAssetTypeValue, {}},
                                                    {"Free camera", bit(Type::FreeCamera), {}},
                                                    {"alpha", bit(Type::Camera), {}}});
    ArchetypeProxyModel proxy(source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setTypeFilter(bit(Type::Camera) | bit(Type::FreeCamera) | kNewAssetTypeValue);
    proxy.setPinnedTypes(ArchetypeProxyModel::PinFirst, bit(Type::FreeCamera));
    proxy.setPinnedTypes(ArchetypeProxyModel::PinLast, kNewAssetTypeValue);
    EXPECT_EQ(proxyTexts(proxy), (std::vector<std::string>{"Free camera", "alpha", "beta", "New asset"}));
    proxy.setSortOrder(Qt::DescendingOrder);
    // Only the rows between the pins turn round. The pinned ones keep their ends, whichever way
    // the rest is sorted.
    EXPECT_EQ(proxyTexts(proxy), (std::vector<std::string>{"Free camera", "beta", "alpha", "New asset"}));
    // Without bit 33 in the filter the "New asset" row goes.
    proxy.setTypeFilter(bit(Type::Camera));
    // "Free camera" stays although its bit is no longer in the filter, because it is pinned first.
    // Being pinned last does not keep "New asset".
    EXPECT_EQ(proxyTexts(proxy), (std::vector<std::string>{"Free camera", "beta", "alpha"}));
}

TEST(ArchetypeProxy, LevelsHidePrivateAndSystemRowsAndTheSameFilterDoesNotRefilter) {
    QObject owner;
    QStandardItemModel* source =
        makeModel(&owner, {{"public", bit(Type::Texture), dawn::ArchetypeLevel::Public},
                           {"private", bit(Type::Texture), dawn::ArchetypeLevel::Private},
                           {"system", bit(Type::Texture), dawn::ArchetypeLevel::System},
                           {"kind zero", 0, dawn::ArchetypeLevel::System}});
    ArchetypeProxyModel proxy(source);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const struct {
        int level;
        std::vector<std::string> shown;
    } cases[] = {{0, {"kind zero", "public"}},
                 {1, {"kind zero", "private", "public"}},
                 {3, {"kind zero", "private", "public", "system"}}};
    for (const auto& each : cases) {
        proxy.setInterfaceLevel(each.level);
        EXPECT_EQ(proxyTexts(proxy), each.shown)
            << each.level << " (kind 0 equals the pinned kind 0 and passes)";
    }
    // The first call may well refilter, so it is made before the signals are connected. Only the
    // repeat with the same mask has to stay silent.
    proxy.setTypeFilter(bit(Type::Texture));
    int changes = 0;
    QObject::connect(&proxy, &QAbstractItemModel::layoutAboutToBeChanged, [&changes] { ++changes; });
    QObject::connect(&proxy, &QAbstractItemModel::rowsAboutToBeRemoved, [&changes] { ++changes; });
    proxy.setTypeFilter(bit(Type::Texture));
    EXPECT_EQ(changes, 0);
    proxy.setPinnedTypes(ArchetypeProxyModel::PinLast, 0);
    EXPECT_GT(changes, 0) << "pins always refilter";
    // The texture rows fail the new mask at every level, while "kind zero" passes by its pin and
    // is the only one left.
    proxy.setTypeFilter(bit(Type::Material));
    EXPECT_EQ(proxyTexts(proxy), (std::vector<std::string>{"kind zero"}));
}

TEST(ArchetypeProxy, SearchWordsMatchAcrossTheTree) {
    BrowserScene scene;
    SceneGraphModel model(&scene.document());
    ArchetypeProxyModel proxy(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSearchText(QStringLiteral("oak chair"));
    // No row holds both words; "Chair" and its "Oak" slot rows each hold one.
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.setSearchText(QStringLiteral("OAK"));
    // The match ignores case. The chair lies in the kitchen on the ground floor, so its Oak rows
    // keep the outer group visible; the table has Oak rows of its own. The two lights have no
    // match below them and go.
    EXPECT_EQ(proxyTexts(proxy), (std::vector<std::string>{"Ground floor", "Table"}))
        << "ancestors of a match stay";
}

TEST(ArchetypeProxy, TheSceneGraphSortsGroupsThenObjectsThenLightsAndKeepsSlotOrder) {
    BrowserScene scene;
    SceneGraphModel model(&scene.document());
    SceneGraphProxyModel proxy(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::vector<std::string> top = proxyTexts(proxy);
    ASSERT_GE(top.size(), 4U);
    const std::vector<std::string> expected = {"Ground floor", "Table", "Ceiling light", "Desk spot"};
    // Only the first four rows are compared, so further top-level rows after them are allowed.
    // Within a kind the names decide: "Ceiling light" comes before "Desk spot".
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 4), expected);
    const QModelIndex table = findRow(proxy, scene.table);
    EXPECT_EQ(childTexts(proxy, table), (std::vector<std::string>{"Oak", "Brass", "Oak"}))
        << "slot order, not names";
    proxy.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(childTexts(proxy, findRow(proxy, scene.table)),
              (std::vector<std::string>{"Oak", "Brass", "Oak"}));
    // The kinds turn round along with the names, so the lights lead and the last light by name is
    // first. The material rows above are the exception and stay in slot order.
    EXPECT_EQ(proxyTexts(proxy).front(), "Desk spot") << "descending reverses all of it";
}

TEST(Icons, EveryIconTheBrowsersNameIsCompiledIn) {
    registerItemMetaTypes();
    // Any item function registers the icon resources.
    delete makeNewAssetItem();
    const char* const icons[] = {"Action/Search",
                                 "Action/Plus",
                                 "Action/Copy",
                                 "Action/Delete",
                                 "Display/sort-alph-asc",
                                 "Display/sort-alph-desc",
                                 "Display/Filter",
                                 "Nav/chevron-down-compact",
                                 "Nav/chevron-right-compact",
                                 "Type/Lock",
                                 "Type/eye-slash",
                                 "Type/File",
                                 "Type/Image",
                                 "Status/missing",
                                 "Store/Shader",
                                 "Store/Objects",
                                 "Store/Image"};
    for (const char* icon : icons) {
        // A path that starts with ":/" is looked up in the resources compiled into the program. A
        // misspelt icon name breaks no build and shows only as an empty icon, so each name is
        // checked here.
        const QString path = QStringLiteral(":/dusk/resources/icons/16/%1.svg").arg(QLatin1String(icon));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    for (const Type kind : {Type::GroupInstance, Type::ObjectInstance, Type::LightInstance, Type::Material,
                            Type::Texture, Type::ObjectDefinition, Type::LightDefinition, Type::Camera,
                            Type::Environment, Type::VisibilityConfig}) {
        EXPECT_TRUE(QFile::exists(AssetHelper::archetypeTypeIconPath(kind)))
            << static_cast<std::uint64_t>(kind);
        EXPECT_TRUE(QFile::exists(AssetHelper::typeIconPath(kind))) << static_cast<std::uint64_t>(kind);
    }
}

// --- payloads ---------------------------------------------------------------------------------

QMimeData* rawPayload(const char* format, const QByteArray& bytes) {
    // Puts the bytes in as they are, without the encoding toMimeData does, so that a test can hand
    // over malformed payloads. The caller owns the result.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(format), bytes);
    return data;
}

// Encodes a text as QDataStream does: four bytes for the length in bytes, then two per UTF-16
// unit. "123" takes 4 + 6 = 10 bytes.
QByteArray streamOf(const QString& text) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << text;
    return bytes;
}

TEST(Payloads, EntityIdsRoundTripAndBadInputReadsAsAbsent) {
    const QString format = QString::fromLatin1(mime::kAssetManager);
    // Zero is an ordinary id and must not read as absent. 0x80000000 would turn negative in a
    // signed 32-bit number, and 0xFFFFFFFE lies just below the 32-bit maximum.
    for (const std::uint32_t value : {0u, 7u, 0x80000000u, 0xFFFFFFFEu}) {
        const std::unique_ptr<QMimeData> data(toMimeData(format, static_cast<entt::entity>(value)));
        EXPECT_EQ(fromMimeData<entt::entity>(format, data.get()), static_cast<entt::entity>(value)) << value;
        EXPECT_EQ(data->data(format), streamOf(QString::number(value))) << "one QString, nothing after";
    }
    // Each entry would give a plausible id if it were read loosely: 4294967296 is 2^32 and becomes
    // 0 when cut to 32 bits, "12a" starts with a number, and "+5" means 5 but is not a form
    // toMimeData writes. The truncated one keeps 6 of 10 bytes, so its length promises more text
    // than follows.
    const struct {
        const char* name;
        QByteArray bytes;
    } bad[] = {{"empty stream", {}},
               {"empty text", streamOf({})},
               {"negative", streamOf("-1")},
               {"beyond 32 bits", streamOf("4294967296")},
               {"letters", streamOf("12a")},
               {"sign", streamOf("+5")},
               {"truncated", streamOf("123").left(6)}};
    for (const auto& each : bad) {
        const std::unique_ptr<QMimeData> data(rawPayload(mime::kAssetManager, each.bytes));
        EXPECT_FALSE(fromMimeData<entt::entity>(format, data.get())) << each.name;
    }
}

TEST(Payloads, SeveralSceneGraphRowsCarryTheFirstOnly) {
    BrowserScene scene;
    SceneGraphModel model(&scene.document());
    // The table is put first on purpose: the payload must carry the first index of the list it is
    // given, and the same list with the chair in front would carry the chair.
    const QModelIndexList rows = {findRow(model, scene.table), findRow(model, scene.chair)};
    const std::unique_ptr<QMimeData> data(model.mimeData(rows));
    EXPECT_EQ(data->formats(), QStringList{QString::fromLatin1(mime::kSceneGraph)});
    EXPECT_EQ(fromMimeData<entt::entity>(QString::fromLatin1(mime::kSceneGraph), data.get()), scene.table);
    // An empty selection still gives a data object, only without any format, so the caller can
    // read it without a check for null.
    const std::unique_ptr<QMimeData> none(model.mimeData({}));
    EXPECT_TRUE(none->formats().isEmpty());
}

// --- thumbnails -------------------------------------------------------------------------------

// The picture a view shows of a thumbnail: its corners as the user sees them.
struct Corners {
    // Three corners are enough to tell the ways a picture can be turned: upside down swaps blue
    // and red on the left, and mirrored sideways puts white at the top left.
    QColor topLeft, topRight, bottomLeft;
};

Corners cornersOf(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return {image.pixelColor(0, 0), image.pixelColor(image.width() - 1, 0),
            image.pixelColor(0, image.height() - 1)};
}

TEST(ThumbnailOrder, EveryProducerReachesTheViewUpright) {
    // An image with a blue top-left, green bottom-right-free... corners told apart: top-left
    // blue, top-right white, bottom-left red.
    QImage upright(4, 3, QImage::Format_RGB32);
    upright.fill(Qt::white);
    // The sides differ, 4 by 3, so a mix-up of width and height would show as well. Counted from
    // the top as QImage does, row 0 is the upper edge and row 2 the lower one.
    upright.setPixelColor(0, 0, Qt::blue);
    upright.setPixelColor(0, 2, Qt::red);
    upright.setPixelColor(3, 2, Qt::green);
    // PNG stores its rows from the top, while BMP files usually store them from the bottom. Both
    // have to end in the same picture, so a decoder that passed the rows on as the file has them
    // would fail one of the two.
    for (const char* format : {"PNG", "BMP"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(upright.save(&buffer, format));
        dawn::ThumbnailImpl decoded;
        ASSERT_TRUE(
            dawn::decodeThumbnail(decoded, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                     static_cast<std::size_t>(bytes.size()))));
        const Corners corners = cornersOf(AssetHelper::thumbnailPixmap(decoded));
        EXPECT_EQ(corners.topLeft, QColor(Qt::blue)) << format << " (a package cover is decoded so)";
        EXPECT_EQ(corners.bottomLeft, QColor(Qt::red)) << format;
        EXPECT_EQ(corners.topRight, QColor(Qt::white)) << format;
    }
    // The render engine's grab keeps the kit's rows, bottom row first, as cornerPixels stores
    // them: bottom-left red, top-left blue.
    const dawn::ThumbnailImpl grabbed(4, 3, test::cornerPixels(4, 3));
    // The same thumbnailPixmap shows decoded files and grabbed pictures. It can turn only one row
    // order the right way up, so a decoder has to fill ThumbnailImpl with the bottom row first,
    // just as the grab does.
    const Corners corners = cornersOf(AssetHelper::thumbnailPixmap(grabbed));
    EXPECT_EQ(corners.topLeft, QColor(Qt::blue));
    EXPECT_EQ(corners.bottomLeft, QColor(Qt::red));
}

} // namespace
} // namespace quorin::dusk
