#pragma once
// The worksheet preview of the catalogue screen: any worksheet as the drill lays it out, with its
// title, dummy words, blank questions, maker and file name, the line and picture tools, "記録へ",
// the print panel and the printing of the window as it shows.

#include "paint/diagrampaint.h"
#include "preview/previewscene.h"

#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QFrame;

namespace kz {

class PrintPanel;
class Roster;

// The diagram of the preview: drawn by the page drawing; a label can be dragged to a new place.
class PreviewDiagramView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewDiagramView(QWidget* parent = nullptr);
    void setScene(PreviewScene* scene);
    // The drill page inside the widget.
    QRectF pageRect() const;

signals:
    void labelMoved(int label);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QPoint toTwips(QPointF at) const;

    PreviewScene* m_scene = nullptr;
    paint::PictureCache m_pictures;
    int m_dragged = 0;
    QPoint m_grab;   // twips from the label's corner to the pointer
};

class WorksheetPreview : public QWidget {
    Q_OBJECT
public:
    // `roster` gives the maker's name (may be null, or set later).
    explicit WorksheetPreview(const Roster* roster = nullptr, QWidget* parent = nullptr);
    void setRoster(const Roster* roster) { m_roster = roster; }
    // The school's own code (orgCode) decides whose roster names the maker (may be null).
    void setCommon(const CommonData* common) { m_common = common; }

    // Clears the preview and fills it from the worksheet at `fullPath`. A worksheet that cannot be
    // shown is told in a message naming the file and the record; the preview then stays empty.
    bool showWorksheet(const QString& fullPath);
    // The worksheet shown; nullptr when none.
    const PreviewScene* scene() const { return m_scene ? &*m_scene : nullptr; }
    PreviewScene* scene() { return m_scene ? &*m_scene : nullptr; }

    // Puts the picture file `path` in slot `slot` (the picture-loading button after its dialog).
    void loadPicture(int slot, const QString& path);
    void redrawLines();
    PrintPanel* printPanel() const { return m_printPanel; }
    // "図を縦いっぱいに": the diagram as big as the room allows, the tools hidden.
    bool isTall() const;

signals:
    // The screen that holds the preview gives it all of its room while it is tall.
    void tallChanged(bool tall);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void clear();
    void layoutParts();
    void fillLineChecks();
    void refresh();
    void toRecord();
    void printWindow();
    void choosePicture();

    const Roster* m_roster;
    const CommonData* m_common = nullptr;
    std::optional<PreviewScene> m_scene;
    QString m_folder;   // the folder of the worksheet shown (pictures are offered from there)
    QLineEdit* m_title = nullptr;
    std::array<QLineEdit*, 5> m_dummies{};
    QLabel* m_maker = nullptr;
    QLineEdit* m_fileName = nullptr;
    PreviewDiagramView* m_diagram = nullptr;
    QListWidget* m_lineChecks = nullptr;
    QSpinBox* m_slot = nullptr;
    QLabel* m_pictureName = nullptr;
    std::array<QCheckBox*, 11> m_placeholders{};
    QFrame* m_blankPanel = nullptr;
    QListWidget* m_blankQuestions = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_lower = nullptr;
    QPushButton* m_tall = nullptr;
    QSpinBox* m_answerCopies = nullptr;
    QSpinBox* m_questionCopies = nullptr;
    QCheckBox* m_eraseLines = nullptr;
    PrintPanel* m_printPanel = nullptr;
    paint::PictureCache m_pictures;
};

} // namespace kz
