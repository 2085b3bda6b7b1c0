#pragma once
// The rows of an equipment list with all their texts in one block of characters: a list of a
// million boosters is two allocations instead of several million strings. A field that repeats
// one of the last few texts of its column (the account, the folder, the type, the date of rows
// listed together) points at the same characters.

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

struct FleetRow;

class FleetList
{
public:
    enum Field { Account, Folder, Code, Name, Type, Address, AddTime, FieldCount };
    // A run of characters in the block.
    struct Text {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    struct Row {
        std::array<Text, FieldCount> fields;
        bool suspended = false; // accounts list: the account's UseState is not 0
    };

    FleetList() = default;
    explicit FleetList(const QList<FleetRow> &rows);

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void clear();
    void reserve(qsizetype rows, qsizetype chars);

    QStringView field(qsizetype row, Field f) const { return text(m_rows[size_t(row)].fields[f]); }
    bool suspended(qsizetype row) const { return m_rows[size_t(row)].suspended; }
    QStringView text(Text t) const { return QStringView(m_chars.data() + t.at, qsizetype(t.size)); }

    // Appends a row from its fields in the order of Field.
    void append(const std::array<QStringView, FieldCount> &fields, bool suspended);

private:
    Text keep(int column, QStringView text);

    std::vector<char16_t> m_chars;
    std::vector<Row> m_rows;
    // The last few distinct texts of each column.
    static constexpr int kRecent = 8;
    std::array<std::array<Text, kRecent>, FieldCount> m_recent{};
    std::array<int, FieldCount> m_nextRecent{};
};
