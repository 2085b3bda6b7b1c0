#pragma once
// The session values and the records shared by every layer.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// Raised when a value or a typed text is not what its type needs (bad hex, not a number, ...).
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// One catalog row of a parameter (all strings as stored).
struct TParameterRecord {
    QString Flag;
    QString ParamType;
    QString ParamUnit;
    QString CanSet;
    QString Len;
    QString ParamName; // the whole Name column with all its type groups
};

// One value-range rule.
struct TParameterHintInfo {
    QString ParameterCodeStr;  // code list with ranges expanded, each code followed by ";"
    uint8_t EquipmentType = 0; // 0: every type
    QString ValueRange;
    QString HintContent;
};
using ParameterHintList = std::vector<std::unique_ptr<TParameterHintInfo>>;

// One received frame split into its fields.
struct TOnePackRecord {
    QString StartFlag;
    QString AgreementType;
    QString ChildType;
    QString NetDataStr;
    QString SiteNum;
    uint8_t EquipmentNum = 0;
    int SerialId = 0;
    QString NPEachFlag;
    QString ApplyFlag;
    QString MapDataStr;
    QString OperateFlag;
    QString AttributeName;
    QString ResponseFlag;
    QString ObjStr;
    QString CrcCheckHex;
    uint8_t CheckCode[2] = {0, 0};
    QString EndFlag;
};

// One parameter object of a received frame, resolved. Its texts are made on demand from the
// storage of the list that holds it; a record copied out of its list keeps that storage alive,
// so no text it hands out outlives its characters.
class TCommPackInfo
{
    struct Fields;

public:
    TCommPackInfo() = default;
    // For the list and its writer, which alone can name the fields.
    explicit TCommPackInfo(const Fields &fields) noexcept : m(fields) {}
    TCommPackInfo(const TCommPackInfo &other) noexcept : m(other.m) { hold(); }
    // Moves keep what they find: only a list moves its own records (it hands out none to move).
    TCommPackInfo(TCommPackInfo &&other) noexcept : m(other.m), m_owner(other.m_owner)
    {
        other.m_owner = false;
        other.m.store = nullptr;
    }
    TCommPackInfo &operator=(TCommPackInfo other) noexcept
    {
        std::swap(m, other.m);
        std::swap(m_owner, other.m_owner);
        return *this;
    }
    ~TCommPackInfo() { release(); }

    QString Value() const { return text(m.value); }
    QString Len() const { return text(m.len); }
    QString ParamCode() const { return text(m.code); }
    QString Name() const { return text(m.name); }
    QString SourceContent() const { return text(m.source); }
    QString DestContent() const { return text(m.dest); }
    uint8_t AlertLevel() const { return m.alertLevel; }
    QString ErrorHint() const { return text(m.hint); }

private:
    friend class CommPackList;
    friend class CommPackWriter;

    // At an offset in the list's storage, where a zero follows it.
    struct Span {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    // Over storage that lasts for the program (copies count nothing), or a span.
    struct Text {
        const QChar *lasting = nullptr;
        uint32_t at = 0;
        uint32_t size = 0;
    };
    struct Fields {
        QTypedArrayData<char16_t> *store = nullptr;
        const char16_t *base = nullptr;
        Span value, source, dest, hint;
        Text len, code, name;
        uint8_t alertLevel = 0;
    };

    QString text(const Text &t) const
    {
        return t.lasting ? QString::fromRawData(t.lasting, t.size) : text(Span{t.at, t.size});
    }
    QString text(const Span &t) const
    {
        if (t.size == 0 || !m.store)
            return QString();
        m.store->ref();
        return QString(QString::DataPointer(m.store, const_cast<char16_t *>(m.base) + t.at, t.size));
    }
    void hold() noexcept
    {
        m_owner = m.store != nullptr;
        if (m_owner)
            m.store->ref();
    }
    void release() noexcept
    {
        if (m_owner) {
            // Adopted and dropped: the last reference frees the storage.
            const QString::DataPointer adopted(m.store, const_cast<char16_t *>(m.base), 0);
            m_owner = false;
        }
    }

    Fields m;
    // Records in their list lean on the list's reference; copies hold their own.
    bool m_owner = false;
};

// The texts of one record, for building lists by hand.
struct CommPackTexts {
    QString Value = {};
    QString Len = {};
    QString ParamCode = {};
    QString Name = {};
    QString SourceContent = {};
    QString DestContent = {};
    uint8_t AlertLevel = 0;
    QString ErrorHint = {};
};

// The records of one answer by value, with one text storage for all of them.
class CommPackList
{
public:
    using value_type = TCommPackInfo;
    using const_iterator = const TCommPackInfo *;
    using iterator = const_iterator;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const TCommPackInfo &operator[](size_t i) const { return m_items[i]; }
    const TCommPackInfo &front() const { return m_items.front(); }
    const TCommPackInfo &back() const { return m_items.back(); }
    const TCommPackInfo *data() const { return m_items.data(); }
    const_iterator begin() const { return m_items.data(); }
    const_iterator end() const { return m_items.data() + m_items.size(); }

    void clear()
    {
        m_items.clear();
        m_store.clear();
    }

    void append(const CommPackTexts &texts)
    {
        TCommPackInfo item;
        const auto inStore = [this](const QString &text) {
            const TCommPackInfo::Span span = put(text);
            return TCommPackInfo::Text{nullptr, span.at, span.size};
        };
        item.m.value = put(texts.Value);
        item.m.len = inStore(texts.Len);
        item.m.code = inStore(texts.ParamCode);
        item.m.name = inStore(texts.Name);
        item.m.source = put(texts.SourceContent);
        item.m.dest = put(texts.DestContent);
        item.m.alertLevel = texts.AlertLevel;
        item.m.hint = put(texts.ErrorHint);
        m_items.push_back(std::move(item));
        // Records already there follow only when the storage moved.
        const TCommPackInfo::Fields &was = m_items.front().m;
        TCommPackInfo::Fields &added = m_items.back().m;
        if (m_items.size() > 1 && !m_items.front().m_owner && was.store == m_store.data_ptr().d_ptr() &&
            was.base == m_store.data_ptr().data()) {
            added.store = was.store;
            added.base = was.base;
        } else {
            rebase();
        }
    }

private:
    friend class CommPackWriter;

    TCommPackInfo::Span put(QStringView text)
    {
        if (text.isEmpty())
            return {};
        const TCommPackInfo::Span t{uint32_t(m_store.size()), uint32_t(text.size())};
        m_store.append(text).append(QChar(0));
        return t;
    }
    // Points every record at the storage as it now is (appending may have moved it).
    void rebase() noexcept
    {
        QTypedArrayData<char16_t> *store = m_store.data_ptr().d_ptr();
        const char16_t *base = m_store.data_ptr().data();
        for (TCommPackInfo &item : m_items) {
            item.release();
            item.m.store = store;
            item.m.base = base;
        }
    }

    QString m_store;
    std::vector<TCommPackInfo> m_items;
};

// The values of one session, each default written once; a new session starts from
// SessionState(). Whoever owns one hands references to the parts that read or set it.
// The optional encryption of the server link, as the settings file gives it.
struct TlsSettings {
    bool useTls = false; // "UseTls"
    QString caFile;      // "TlsCaFile": PEM of the authorities to trust; empty: the system's store
    QString pinSha256;   // "TlsPinSha256": SHA-256 of the server certificate (DER), hex
};

struct SessionState {
    bool RemoteMode = true;
    int ServerPort = 5212;
    QString OperateUserName;
    QString OperatePassword;
    bool SuperUser = false;
    QString SuperOperateUserName;
    QString OperateEquipmentCode;
    QString OperateEquipmentName;
    QString OperateEquipmentType = QStringLiteral("00");
    QString OperateInstallAddress;
    int MaxPackageLen = 500;
    int HandPackFlagNumber = 0;
    bool DictateTest = false;

    // Start-up settings read from the local store.
    QString SoftWareVerNumber;
    QString ServerPortStr;
    int CanvasSelect = 0;
    QString DefaultDomainName;
    QString ApplicationTitle; // set with the main window's texts (the task-bar text)

    // From the settings file: port paths offered beside the machine's own ("ExtraComPorts",
    // pseudo-terminals ...), and the link's encryption, read at every connect.
    QStringList ExtraComPorts;
    TlsSettings ServerTls;

    // The name the session logged in with: the super user's own, not the account operated.
    const QString &LoginName() const { return SuperUser ? SuperOperateUserName : OperateUserName; }
};
