#include "drill/pictures.h"

#include "fieldfile/random.h"

#include <algorithm>
#include <utility>

namespace kz {

QString placedPicturePath(const Worksheet& sheet, int slot)
{
    if (slot < 1 || slot > Worksheet::kPictures || !sheet.pictures[slot].used)
        return QString();
    const QString& placed = sheet.pictures[slot].placed;
    for (int j = 1; j <= Worksheet::kPictures; ++j)
        if (sheet.pictures[j].used && sheet.pictures[j].file == placed)
            return sheet.pictures[j].path;
    return QString();
}

void PictureStage::start(std::array<Picture, Worksheet::kPictures + 1>& pictures, int count,
                         RandomSource& random)
{
    m_pictures = &pictures;
    m_count = std::clamp(count, 0, Worksheet::kPictures);
    m_active = true;
    for (int i = 1; i <= m_count; ++i)
        pictures[i].placed = pictures[i].file;
    if (m_count < 2)
        return;
    auto inPlace = [&] {
        int n = 0;
        for (int i = 1; i <= m_count; ++i)
            n += pictures[i].placed == pictures[i].file;
        return n;
    };
    // When every slot names the same file no order can differ from the right one.
    bool differs = false;
    for (int i = 2; i <= m_count; ++i)
        differs = differs || pictures[i].file != pictures[1].file;
    if (!differs)
        return;
    // Rounds of 2 × p random swaps until some slot is wrong. A random source that keeps giving
    // the same draw would never get there, so after many rounds one swap of two different
    // pictures settles it.
    for (int round = 0; round < 100; ++round) {
        for (int s = 0; s < 2 * m_count; ++s) {
            const int a = random.pick(m_count), b = random.pick(m_count);
            std::swap(pictures[a].placed, pictures[b].placed);
        }
        if (inPlace() < m_count)
            return;
    }
    for (int i = 2; i <= m_count; ++i)
        if (pictures[i].placed != pictures[1].placed) {
            std::swap(pictures[1].placed, pictures[i].placed);
            return;
        }
}

bool PictureStage::swap(int from, int to)
{
    if (!m_active || from < 1 || to < 1 || from > m_count || to > m_count || from == to)
        return false;
    std::swap((*m_pictures)[from].placed, (*m_pictures)[to].placed);
    return true;
}

int PictureStage::rightCount() const
{
    if (!m_pictures)
        return 0;
    int n = 0;
    for (int i = 1; i <= m_count; ++i)
        n += (*m_pictures)[i].dummy || (*m_pictures)[i].placed == (*m_pictures)[i].file;
    return n;
}

bool PictureStage::judge()
{
    if (!m_active)
        return false;
    if (rightCount() < m_count)
        return false;
    m_active = false;
    return true;
}

} // namespace kz
