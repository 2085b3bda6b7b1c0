#include "ParameterCollect.h"

#include "Catalog.h"
#include "Controls.h"
#include "Dialogs.h"
#include "PageBinding.h"
#include "ValueConvert.h"

#include <QTabWidget>
#include <functional>

namespace
{

bool objectHead(const Catalog &catalog, const QString &code, const TParameterRecord *&rec, int &len)
{
    auto it = catalog.lstParamProperty.constFind(code);
    if (it == catalog.lstParamProperty.constEnd())
        return false;
    rec = &it.value();
    bool ok = false;
    len = rec->Len.toInt(&ok, 16);
    // The length is one byte; a wider number would overflow len - 3 below.
    return ok && len >= 0 && len <= 0xFF;
}

// The code goes out low byte first: length "04" and code "0530" give "043005".
QString head(const QString &code, const TParameterRecord &rec)
{
    return rec.Len + code.mid(2, 2) + code.left(2);
}

} // namespace

QString QueryObject(const Catalog &catalog, const QString &code)
{
    const TParameterRecord *rec = nullptr;
    int len = 0;
    if (!objectHead(catalog, code, rec, len))
        return {};
    return head(code, *rec) + QString(2 * qMax(0, len - 3), QLatin1Char('0'));
}

QString SetObject(const Catalog &catalog, const QString &code, const QString &text)
{
    const TParameterRecord *rec = nullptr;
    int len = 0;
    if (!objectHead(catalog, code, rec, len))
        return {};
    bool ok = false;
    const int type = rec->ParamType.toInt(&ok, 16);
    return head(code, *rec) + FromNormalToASC(catalog, code, text, ok ? type : 0, rec->ParamUnit, len - 3);
}

namespace
{
// Visits the bound controls that take part, in control order: shown, tagged, inside shown
// containers and on the active page of tab controls only. Stops when visit answers false.
bool forEachBound(QWidget *container, const std::function<bool(QWidget *, ControlKind)> &visit)
{
    // A hidden or untagged container is skipped with everything inside it.
    for (QWidget *w : childControls(container)) {
        if (!controlShown(w) || controlTag(w) == 0)
            continue;
        const ControlKind kind = controlKind(w);
        if (kind == ControlKind::Tabs || isContainer(kind)) {
            QWidget *inner = kind == ControlKind::Tabs ? static_cast<QTabWidget *>(w)->currentWidget() : w;
            // An empty tab control has no current page. A refusal deeper down must be passed up,
            // or the walk would go on after it.
            if (inner && !forEachBound(inner, visit))
                return false;
            continue;
        }
        if (!visit(w, kind))
            return false;
    }
    return true;
}
} // namespace

void EParameterSum(const Catalog &catalog, QWidget *container, QString &dictate)
{
    forEachBound(container, [&catalog, &dictate](QWidget *w, ControlKind kind) {
        // Nine-character names are the display-only copies and the page's two buttons.
        const BoundKind *bound = boundKind(kind);
        if (bound && bound->queried && w->objectName().size() != 9)
            dictate += QueryObject(catalog, nameCode(w));
        return true;
    });
}

bool BParameterSum(const Catalog &catalog, QWidget *container, const QString &equipmentType, QString &dictate)
{
    return forEachBound(container, [&catalog, &equipmentType, &dictate](QWidget *w, ControlKind kind) {
        const BoundKind *bound = boundKind(kind);
        const QString value = bound && bound->setValue ? bound->setValue(w) : QString();
        if (value.isEmpty())
            return true;
        const QString code = nameCode(w);
        if (bound->rangeChecked) {
            QString hint;
            bool ok = false;
            const int type = equipmentType.toInt(&ok, 16);
            if (AnalysisParameterHint(catalog.lstParameterHint1, code, ok ? type : 0, hint, value)) {
                w->setFocus();
                if (!hint.isEmpty())
                    Dialogs::instance().information(w->window(), hint, QString());
                return false;
            }
        }
        dictate += SetObject(catalog, code, value);
        return true;
    });
}
