/*
 * Declares the data types and abstract interfaces of a key-registry web service and its login
 * service, plus a small registry of declarations. Key holds nine Specified properties, each a
 * value with a flag telling whether it was set; item is a Key under another type name and KeyArray
 * a vector of Keys. The two interface classes are pure virtual, and their methods match the
 * SoapMethod entries built in KeyRegistryService.cpp, with parameters in the same order.
 * SoapRegistry keeps SoapInterface and SoapType records in append-only lists and looks them up by
 * name.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Client declarations of the key-registry web service and of its login service.
// Nothing in the program calls either service; the declarations are registered at
// start in a small registry of our own, and there is no transport behind them.

using TXSDateTime = QDateTime;

// A value that the service writes into a message only once it has been set.
template <typename T>
class Specified {
public:
    // Returns T's default value, such as an empty string or a null date, until set is called.
    const T& value() const { return m_value; }
    // Marks the value specified even when it equals the default, so an explicitly empty value
    // differs from one never set; nothing clears the flag.
    void set(const T& value) { m_value = value; m_specified = true; }
    bool specified() const { return m_specified; }

private:
    T m_value{};
    bool m_specified = false;
};

// One key of the registry. Every property is optional; a Key holds its dates by value.
class Key {
public:
    Specified<QString> approvalNumber;
    Specified<QString> code;
    Specified<TXSDateTime> creationDate;
    Specified<QString> encryptionType;
    Specified<TXSDateTime> expirationDate;
    Specified<TXSDateTime> inhibitionDate;
    Specified<QString> key;
    Specified<QString> linkType;
    Specified<TXSDateTime> updateDate;
};

// Adds nothing to Key; registerKeyRegistryServices registers it as a separate type named "item".
class item : public Key {};

using KeyArray = std::vector<Key>;

// The login service.
class EndPointIAuthenticatorService {
public:
    // Virtual so an implementation can be deleted through this base.
    virtual ~EndPointIAuthenticatorService() = default;
    // An implementation passes the password on and never keeps or logs it.
    virtual QString login(const QString& username, const QString& password) = 0;
    // Returns a bool where login returns a QString, matching the Boolean and WideString results
    // declared in the registry.
    virtual bool loginPlain(const QString& username, const QString& password) = 0;
    virtual bool logout() = 0;
};

// The key registry: fourteen queries, each as a count, a find and a paginated find.
class EndPointIKeyService {
public:
    virtual ~EndPointIKeyService() = default;

    // Each query has three methods in the registry's order: the count returns qint64 (declared
    // Int64), and the paginated find adds firstResult and maxResults after the query's own
    // parameters.
    virtual qint64 countInhibitedKeys(const TXSDateTime& inhibitionDate) = 0;
    virtual KeyArray findInhibitedKeys(const TXSDateTime& inhibitionDate) = 0;
    virtual KeyArray findInhibitedKeysPaginated(const TXSDateTime& inhibitionDate, int firstResult, int maxResults) = 0;

    virtual qint64 countInhibitedKeysByType(const TXSDateTime& inhibitionDate, const QString& encryptionType) = 0;
    virtual KeyArray findInhibitedKeysByType(const TXSDateTime& inhibitionDate, const QString& encryptionType) = 0;
    virtual KeyArray findInhibitedKeysByTypePaginated(const TXSDateTime& inhibitionDate, const QString& encryptionType,
                                                      int firstResult, int maxResults) = 0;

    // The query with no parameters, so its paginated form takes only the paging pair.
    virtual qint64 countKeys() = 0;
    virtual KeyArray findKeys() = 0;
    virtual KeyArray findKeysPaginated(int firstResult, int maxResults) = 0;

    virtual qint64 countUpdatedKeys(const TXSDateTime& startUpdateDate, const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedKeys(const TXSDateTime& startUpdateDate, const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedKeysPaginated(const TXSDateTime& startUpdateDate, const TXSDateTime& endUpdateDate,
                                              int firstResult, int maxResults) = 0;

    virtual qint64 countUpdatedUntilKeys(const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilKeys(const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilKeysPaginated(const TXSDateTime& endUpdateDate, int firstResult, int maxResults) = 0;

    virtual qint64 countUpdatedUntilValidKeys(const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilValidKeys(const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilValidKeysPaginated(const TXSDateTime& endUpdateDate, int firstResult,
                                                        int maxResults) = 0;

    // Parameter order follows the keyQueries table, here the approval number before the end date;
    // an implementation must keep it, since SoapMethod records parameters in order.
    virtual qint64 countUpdatedUntilValidKeysByApprovalNumber(const QString& approvalNumber,
                                                              const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilValidKeysByApprovalNumber(const QString& approvalNumber,
                                                               const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilValidKeysByApprovalNumberPaginated(const QString& approvalNumber,
                                                                        const TXSDateTime& endUpdateDate,
                                                                        int firstResult, int maxResults) = 0;

    virtual qint64 countUpdatedUntilValidKeysByType(const QString& encryptionType, const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilValidKeysByType(const QString& encryptionType, const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedUntilValidKeysByTypePaginated(const QString& encryptionType,
                                                              const TXSDateTime& endUpdateDate, int firstResult,
                                                              int maxResults) = 0;

    virtual qint64 countUpdatedValidKeys(const TXSDateTime& startUpdateDate, const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedValidKeys(const TXSDateTime& startUpdateDate, const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedValidKeysPaginated(const TXSDateTime& startUpdateDate, const TXSDateTime& endUpdateDate,
                                                   int firstResult, int maxResults) = 0;

    virtual qint64 countUpdatedValidKeysByApprovalNumber(const QString& approvalNumber,
                                                         const TXSDateTime& startUpdateDate,
                                                         const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedValidKeysByApprovalNumber(const QString& approvalNumber,
                                                          const TXSDateTime& startUpdateDate,
                                                          const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedValidKeysByApprovalNumberPaginated(const QString& approvalNumber,
                                                                   const TXSDateTime& startUpdateDate,
                                                                   const TXSDateTime& endUpdateDate, int firstResult,
                                                                   int maxResults) = 0;

    virtual qint64 countUpdatedValidKeysByType(const QString& encryptionType, const TXSDateTime& startUpdateDate,
                                               const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedValidKeysByType(const QString& encryptionType, const TXSDateTime& startUpdateDate,
                                                const TXSDateTime& endUpdateDate) = 0;
    virtual KeyArray findUpdatedValidKeysByTypePaginated(const QString& encryptionType,
                                                         const TXSDateTime& startUpdateDate,
                                                         const TXSDateTime& endUpdateDate, int firstResult,
                                                         int maxResults) = 0;

    virtual qint64 countValidKeys() = 0;
    virtual KeyArray findValidKeys() = 0;
    virtual KeyArray findValidKeysPaginated(int firstResult, int maxResults) = 0;

    virtual qint64 countValidKeysByApprovalNumber(const QString& approvalNumber) = 0;
    virtual KeyArray findValidKeysByApprovalNumber(const QString& approvalNumber) = 0;
    virtual KeyArray findValidKeysByApprovalNumberPaginated(const QString& approvalNumber, int firstResult,
                                                            int maxResults) = 0;

    virtual qint64 countValidKeysByType(const QString& encryptionType) = 0;
    virtual KeyArray findValidKeysByType(const QString& encryptionType) = 0;
    virtual KeyArray findValidKeysByTypePaginated(const QString& encryptionType, int firstResult, int maxResults) = 0;

    // Not generated from the query table: its three parameters and single Key result are declared
    // separately in the registry.
    virtual Key findKeyById(const QString& approvalNumber, const TXSDateTime& creationDate, const QString& code) = 0;
    // Takes no parameters; the registry declares its result as TXSDateTime, an alias of QDateTime
    // here.
    virtual TXSDateTime getSynchroDate() = 0;
};

// The global data of the public-key download: one key array and two texts, empty.
struct PublicKeyDownload {
    // Default-constructed empty; publicKeyDownload hands out the one instance.
    KeyArray keys;
    QString firstText;
    QString secondText;
};
// Returns the same instance on every call, created on first use.
PublicKeyDownload& publicKeyDownload();

// ---- Registry of service declarations

struct SoapMethod {
    // The method name as declared, such as findKeysPaginated.
    QString name;
    QStringList parameters;   // in order
    QString result;           // empty when none
};

struct SoapInterface {
    // The key findInterface matches, compared exactly.
    QString name;
    // Stored as given; no lookup uses it.
    QString guid;
    QString namespaceUri;
    // Left empty in both registered interfaces.
    QString soapAction;
    QList<SoapMethod> methods;
};

struct SoapType {
    // For the three registered types the class name and the XML name are the same text.
    QString className;
    // The key findType matches, compared exactly.
    QString xmlTypeName;
    QString namespaceUri;
};

class SoapRegistry {
public:
    void registerInterface(const SoapInterface& declaration);
    void registerType(const SoapType& declaration);
    // Null when nothing is registered under that name.
    const SoapInterface* findInterface(const QString& name) const;
    const SoapType* findType(const QString& xmlTypeName) const;
    // After registerKeyRegistryServices these report 2 and 3 unless other declarations were added.
    int interfaceCount() const { return int(m_interfaces.size()); }
    int typeCount() const { return int(m_types.size()); }

private:
    // Append-only: the class offers no way to remove or replace an entry.
    QList<SoapInterface> m_interfaces;
    QList<SoapType> m_types;
};

// The registry of the running program.
SoapRegistry& soapRegistry();

// Start-up of the two service units: registers both interfaces and the types Key,
// KeyArray and item. Runs once; later calls do nothing.
void registerKeyRegistryServices();

// The provider's namespaces, which we do not have: placeholders of our own.
inline const QString kKeyRegistryServiceNamespace = QStringLiteral("urn:kestrova:placeholder:key-registry-service");
// Both namespace constants are inline, so every file including this header shares one instance of
// each; the service one goes to both interfaces, the type one to all three types.
inline const QString kKeyRegistryTypeNamespace = QStringLiteral("urn:kestrova:placeholder:key-registry-types");
