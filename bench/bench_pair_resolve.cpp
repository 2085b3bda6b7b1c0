// Resolving the object list of a 40-object answer: ours (one pass over the text, lookups cached
// per equipment type) against building each item's strings step by step, cutting every object
// off the front of the remaining text and looking its code up in the catalog each time.
#include "BenchAnswer.h"
#include "BenchMain.h"
#include "Catalog.h"
#include "FrameModel.h"
#include "PairReport.h"
#include "ValueConvert.h"

#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

namespace
{

// Per object: the display name of the group holding EType + "*" (between its ":" and ";&"),
// the catalog type as a hexadecimal number, then the value conversion.
void LookUp(const Catalog &catalog, const QString &EType, const QString &ParamCode,
            const QString &SourceContent, uint8_t &AlertLevel, QString &DestContent, QString &ParameterName)
{
    DestContent = SourceContent;
    ParameterName.clear();
    const auto it = catalog.lstParamProperty.constFind(ParamCode);
    if (it == catalog.lstParamProperty.constEnd())
        return;
    const qsizetype at = it->ParamName.indexOf(EType + QLatin1Char('*'));
    if (at >= 0) {
        const QString from = it->ParamName.mid(at);
        const qsizetype colon = from.indexOf(QLatin1Char(':'));
        const qsizetype end = from.indexOf(QStringLiteral(";&"));
        ParameterName = end < 0 ? from.mid(colon + 1) : from.mid(colon + 1, end - colon - 1);
    }
    bool ok = false;
    const int dataType = it->ParamType.toInt(&ok, 16);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid value type").arg(it->ParamType));
    DestContent = FromAscToNormal(catalog, ParamCode, SourceContent, dataType, AlertLevel, it->ParamUnit);
}

// While text remains: the length byte L, the object (the first 2L characters), its code high
// byte first with the error digit taken out, the trimmed value, the lookup; then the object is
// removed from the front of the text.
CommPackList ResolveNaive(const Catalog &catalog, const QString &s, const QString &EquipmentType)
{
    CommPackList list;
    QString text = s;
    try {
        while (!text.isEmpty()) {
            bool ok = false;
            const int len = text.left(2).toInt(&ok, 16);
            if (!ok)
                break;
            if (len < 3) {
                list.clear();
                break;
            }
            const QString object = text.left(len * 2);
            CommPackTexts item;
            item.Value = object;
            item.Len = QString::number(len);
            QString code = object.mid(4, 2) + object.mid(2, 2);
            const QString errorDigit = code.left(1);
            if (errorDigit != QLatin1String("0")) {
                item.ErrorHint = catalog.GetCommError(errorDigit);
                code.replace(0, 1, QLatin1Char('0'));
            }
            item.ParamCode = code;
            item.SourceContent = object.mid(6).trimmed();
            uint8_t alert = 0;
            QString dest, name;
            LookUp(catalog, EquipmentType, item.ParamCode, item.SourceContent, alert, dest, name);
            if (!name.isEmpty()) {
                item.Name = name;
                item.AlertLevel = alert;
                item.DestContent = errorDigit.toInt() > 0 ? dest + QLatin1Char('!') : dest;
                list.append(item);
            }
            text = text.mid(len * 2);
        }
    } catch (const EConvertError &) {
    }
    return list;
}

bool SameItems(const CommPackList &a, const CommPackList &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Value() != b[i].Value() || a[i].ParamCode() != b[i].ParamCode() ||
            a[i].Name() != b[i].Name() || a[i].DestContent() != b[i].DestContent() ||
            a[i].AlertLevel() != b[i].AlertLevel())
            return false;
    return true;
}

template <typename Resolve> void Run(benchmark::State &state, Resolve resolve)
{
    const Catalog &catalog = BenchCatalog();
    const QString objects = BenchAnswer40(catalog);
    const CommPackList reference = ResolveCommPack(catalog, objects, QStringLiteral("01"));
    if (reference.size() != 40 ||
        !SameItems(reference, ResolveNaive(catalog, objects, QStringLiteral("01")))) {
        state.SkipWithError("the two resolutions do not give the same 40 items");
        return;
    }
    for (auto _ : state) {
        const CommPackList list = resolve(catalog, objects, QStringLiteral("01"));
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

static void Resolve40_ours(benchmark::State &state)
{
    Run(state, ResolveCommPack);
}
BENCHMARK(Resolve40_ours)->Unit(benchmark::kMicrosecond);

static void Resolve40_naive(benchmark::State &state)
{
    Run(state, ResolveNaive);
}
BENCHMARK(Resolve40_naive)->Unit(benchmark::kMicrosecond);

// Every value changes from one answer to the next: 64 answers taken in turn, so the repeat
// cache never applies.
template <typename Resolve> void RunChanging(benchmark::State &state, Resolve resolve)
{
    const Catalog &catalog = BenchCatalog();
    QStringList answers;
    for (int v = 1; v <= 64; ++v) {
        answers << BenchAnswer40(catalog, v);
        const CommPackList ours = ResolveCommPack(catalog, answers.last(), QStringLiteral("01"));
        if (ours.size() != 40 ||
            !SameItems(ours, ResolveNaive(catalog, answers.last(), QStringLiteral("01")))) {
            state.SkipWithError("the two resolutions do not give the same 40 items");
            return;
        }
    }
    qsizetype k = 0;
    for (auto _ : state) {
        const CommPackList list = resolve(catalog, answers[k], QStringLiteral("01"));
        benchmark::DoNotOptimize(list.data());
        k = (k + 1) % answers.size();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

static void Resolve40Changing_ours(benchmark::State &state)
{
    RunChanging(state, ResolveCommPack);
}
BENCHMARK(Resolve40Changing_ours)->Unit(benchmark::kMicrosecond);

static void Resolve40Changing_naive(benchmark::State &state)
{
    RunChanging(state, ResolveNaive);
}
BENCHMARK(Resolve40Changing_naive)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    BenchCatalog();
    return runPairs(argc, argv);
}
