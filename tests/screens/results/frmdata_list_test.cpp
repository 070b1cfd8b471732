// The data screen's record list offscreen: the view that lays its rows out by one row height
// answers keys, clicks and scrolling as a plain list view of uniform items does, asks the model
// only for the rows it shows, and keeps its place when rows are appended; the model adds the
// records appended since as rows inserted, not as a new list.
#include "screens/results/FrmData_list.h"

#include "roster/roster.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

using namespace kz;

namespace {

// Builds `count` distinct rows, each with its 1-based number right-aligned in a field of six
// characters. For example, `count` 3 gives rows numbered 1, 2 and 3. The key and click tests give
// one such model to both views, so a row's index means the same in each.
QStringList numberedRows(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("%1 記録の行").arg(i + 1, 6);
    return rows;
}

// A model of `count` rows that notes every index asked of it.
class CountingModel : public QAbstractListModel {
public:
    explicit CountingModel(int count) : m_count(count) {}
    // A valid parent always gets 0, so the model is flat: `m_count` rows at the top level and no
    // children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        // Each call counts, const or not, which is why `asked` is mutable.
        // `asksOnlyForTheRowsItShows` bounds this count to prove the view touched only rows near
        // its viewport.
        ++asked;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Text is made on demand from the row number, so a model of two million rows stores no
        // strings.
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("%1 記録の行").arg(index.row() + 1, 7)) : QVariant();
    }
    void append(int rows)
    {
        // The rows are announced as an insertion at the end, so views get `rowsInserted` rather
        // than a reset. For example, `m_count` 2000000 and `rows` 3 announce rows 2000000 to
        // 2000002. `rows` must be at least 1, since the last row is `first + rows - 1`.
        beginInsertRows({}, m_count, m_count + rows - 1);
        m_count += rows;
        endInsertRows();
    }
    mutable int asked = 0;

private:
    int m_count;
};

// Both views of a comparison go through this same setup, so any difference comes from the view
// class alone. Waiting for exposure lets the view reach its real size before the caller reads
// scroll ranges or geometry.
void prepare(QListView& view, QAbstractItemModel& model, int height = 233)
{
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.resize(320, height); // not a whole number of rows
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

// Where a view stands: its current row, the selected one and the first row shown.
struct Place {
    int current, selected, top;
    // The defaulted comparison compares all three fields, which is what lets `QCOMPARE` take two
    // Places directly.
    bool operator==(const Place&) const = default;
};

Place placeOf(QListView& view)
{
    // With single selection at most one row is selected. When none is, -1 stands in its place, so
    // "nothing selected" still compares equal across views.
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    return {view.currentIndex().row(), selected.isEmpty() ? -1 : selected.front().row(),
            view.verticalScrollBar()->value()};
}

// Found by argument-dependent lookup because Place is in the same namespace. `QCOMPARE` uses it to
// print a mismatch, such as "current 3 selected 3 top 0".
char* toString(const Place& p)
{
    return QTest::toString(QStringLiteral("current %1 selected %2 top %3").arg(p.current).arg(p.selected).arg(p.top));
}

} // namespace

class FixedRowListTest : public QObject {
    Q_OBJECT
private slots:
    void movesWithTheKeysAsAPlainListView_data();
    void movesWithTheKeysAsAPlainListView();
    void placesClicksAndRowsAsAPlainListView();
    void asksOnlyForTheRowsItShows();
    void keepsItsPlaceWhenRowsAreAppended();
    void theModelInsertsTheAppendedRowsWithoutANewList();
};

void FixedRowListTest::movesWithTheKeysAsAPlainListView_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("keys");
    // One Down and two PageDowns are followed by one Up and three PageUps. There are more steps up
    // than down, so the last PageUp presses against row 0.
    const QList<int> pages{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up,
                           Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp};
    QTest::newRow("down from the first row") << 233 << QList<int>{Qt::Key_Down, Qt::Key_Down};
    QTest::newRow("pages down and back") << 233 << pages;
    QTest::newRow("pages of a low view") << 61 << pages;
    // The same key sequence also runs on views of height 61 and 12, so paging is checked when a
    // page holds few rows or none whole.
    QTest::newRow("pages of a view lower than a row") << 12 << pages;
    QTest::newRow("end and home") << 233 << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_Up};
    // Down and PageDown after End check that both views stop at the last row in the same way.
    QTest::newRow("past the last row") << 233 << QList<int>{Qt::Key_End, Qt::Key_Down, Qt::Key_PageDown};
    QTest::newRow("left and right stay") << 233 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left};
}

void FixedRowListTest::movesWithTheKeysAsAPlainListView()
{
    QFETCH(int, height);
    QFETCH(QList<int>, keys);
    QStringListModel model(numberedRows(500));
    QListView plain;
    FixedRowListView fixed;
    prepare(plain, model, height);
    prepare(fixed, model, height);
    for (QListView* view : {static_cast<QListView*>(&plain), static_cast<QListView*>(&fixed)})
        view->setCurrentIndex(model.index(0));
    // The two places are compared after every key, so a failure points at the step where the views
    // first part.
    for (const int key : keys) {
        QTest::keyClick(&plain, Qt::Key(key));
        QTest::keyClick(&fixed, Qt::Key(key));
        QCOMPARE(placeOf(fixed), placeOf(plain));
    }
}

void FixedRowListTest::placesClicksAndRowsAsAPlainListView()
{
    QStringListModel model(numberedRows(500));
    QListView plain;
    FixedRowListView fixed;
    prepare(plain, model);
    prepare(fixed, model);
    // The range and page step are checked first, because every later scroll position and click is
    // set through the scroll bar value.
    QCOMPARE(fixed.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
    QCOMPARE(fixed.verticalScrollBar()->pageStep(), plain.verticalScrollBar()->pageStep());
    for (const int top : {0, 37, fixed.verticalScrollBar()->maximum()}) {
        plain.verticalScrollBar()->setValue(top);
        fixed.verticalScrollBar()->setValue(top);
        for (const int row : {top, top + 3}) {
            const QRect a = plain.visualRect(model.index(row));
            const QRect b = fixed.visualRect(model.index(row));
            QCOMPARE(b.top(), a.top());
            QCOMPARE(b.height(), a.height());
        }
        // These click heights run from the top edge to near the bottom of a 233-high view, where
        // the last row is only partly shown.
        for (const int y : {1, 40, 120, 229}) {
            const QPoint at(30, y);
            QCOMPARE(fixed.indexAt(at), plain.indexAt(at));
            QTest::mouseClick(plain.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseClick(fixed.viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(placeOf(fixed), placeOf(plain));
        }
    }
    // Scrolled to, a row far down is shown at the bottom as the plain view shows it.
    for (QListView* view : {static_cast<QListView*>(&plain), static_cast<QListView*>(&fixed)}) {
        // Both views start from the top before `scrollTo`. Row 300 then lies below the viewport,
        // and the default hint brings it in at the bottom.
        view->verticalScrollBar()->setValue(0);
        view->scrollTo(model.index(300));
    }
    QCOMPARE(fixed.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
    QVERIFY(fixed.viewport()->rect().contains(fixed.visualRect(model.index(300))));
    // A point two pixels below the last row's rectangle must hit no row.
    QVERIFY(!fixed.indexAt(QPoint(30, fixed.visualRect(model.index(499)).bottom() + 2)).isValid());
}

void FixedRowListTest::asksOnlyForTheRowsItShows()
{
    CountingModel model(2000000);
    FixedRowListView view;
    prepare(view, model);
    QTest::keyClick(&view, Qt::Key_End);
    // Lets queued work finish before the current row is read.
    QCoreApplication::processEvents();
    QCOMPARE(view.currentIndex().row(), 1999999);
    model.append(3);
    QTest::keyClick(&view, Qt::Key_PageDown);
    // Painting runs synchronously here, so the index requests made while drawing are counted
    // before `asked` is checked.
    view.viewport()->repaint();
    QCOMPARE(view.currentIndex().row(), 2000002);
    QVERIFY2(model.asked < 1000, qPrintable(QString::number(model.asked)));
}

void FixedRowListTest::keepsItsPlaceWhenRowsAreAppended()
{
    QStringListModel model(numberedRows(500));
    FixedRowListView view;
    prepare(view, model);
    view.setCurrentIndex(model.index(250));
    view.scrollTo(model.index(250), QAbstractItemView::PositionAtTop);
    const Place before = placeOf(view);
    const int maximum = view.verticalScrollBar()->maximum();
    // Inserting at row 500, which equals the row count, appends the rows. The current row, the
    // selection and the first row shown must all stay put, and the test expects the maximum to
    // grow by one step per new row.
    model.insertRows(500, 20);
    QCoreApplication::processEvents();
    QCOMPARE(placeOf(view), before);
    QCOMPARE(view.verticalScrollBar()->maximum(), maximum + 20);
}

void FixedRowListTest::theModelInsertsTheAppendedRowsWithoutANewList()
{
    Roster roster;
    const DataRowContext ctx{roster, QStringLiteral("12345"), QString()};
    const QDateTime at(QDate(2026, 12, 9), QTime(9, 0));
    QByteArray bytes;
    for (const int level : {1, 0, 2, 0, 3, 4})
        bytes += ResultRecord::make(at, 1, level, 60, QStringLiteral("12345")).encode();
    // Makes a window starting at 1-based record `first`, holding `count` records, and
    // `recordCount` is the number of the last of them. For example, `window(4, 3)` gives
    // `firstRecord` 4, `recordCount` 6, and the bytes of records 4 to 6.
    const auto window = [&](qint64 first, qint64 count) {
        RecordStore::Window w;
        w.firstRecord = first;
        w.recordCount = first - 1 + count;
        w.bytes = bytes.mid((first - 1) * ResultRecord::kSize, count * ResultRecord::kSize);
        return w;
    };
    DataListModel model;
    // Records 1 to 3 have levels 1, 0 and 2. The level-0 record gets no row, so two rows are held.
    model.reset(window(1, 3), ctx);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    QVERIFY(model.extend(window(3, 1), ctx)); // nothing appended
    QVERIFY(model.extend(window(3, 2), ctx)); // a record of level 0 alone
    QCOMPARE(inserted.count(), 0);
    // Records 5 and 6 (levels 3 and 4) become rows 2 and 3 in one insertion. Signal arguments 1
    // and 2 are that first and last row.
    QVERIFY(model.extend(window(4, 3), ctx));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(inserted[0][2].toInt(), 3);
    QCOMPARE(model.rowCount(), 4);
    // Each accepted extend starts at the last record already held (3, 3, then 4). This one starts
    // at 2, not at 6, so it is refused and changes nothing, without any reset.
    QVERIFY(!model.extend(window(2, 5), ctx)); // not from the last record held
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(reset.count(), 0);
}

QTEST_MAIN(FixedRowListTest)
#include "frmdata_list_test.moc"
