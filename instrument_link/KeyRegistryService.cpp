/*
 * Builds the declarations of the login service and of the key service and records them, with three
 * data types, in one process-wide SoapRegistry. The key service's methods are generated from the
 * keyQueries table: each query yields a count, a find and a paginated find, 42 methods in all,
 * followed by findKeyById and getSynchroDate. registerKeyRegistryServices performs the
 * registration once, and soapRegistry and publicKeyDownload each return a single instance created
 * on first call.
 */
#include "KeyRegistryService.h"

namespace {

// The fourteen queries of the key service: the name after "count"/"find", and the parameters.
struct Query {
    const char* name;
    QStringList parameters;
};

const QList<Query>& keyQueries()
{
    // Built on the first call and shared afterwards; the order here sets the order of the
    // generated methods.
    static const QList<Query> queries = {
        {"InhibitedKeys", {"inhibitionDate"}},
        {"InhibitedKeysByType", {"inhibitionDate", "encryptionType"}},
        {"Keys", {}},
        {"UpdatedKeys", {"startUpdateDate", "endUpdateDate"}},
        {"UpdatedUntilKeys", {"endUpdateDate"}},
        {"UpdatedUntilValidKeys", {"endUpdateDate"}},
        {"UpdatedUntilValidKeysByApprovalNumber", {"approvalNumber", "endUpdateDate"}},
        {"UpdatedUntilValidKeysByType", {"encryptionType", "endUpdateDate"}},
        {"UpdatedValidKeys", {"startUpdateDate", "endUpdateDate"}},
        {"UpdatedValidKeysByApprovalNumber", {"approvalNumber", "startUpdateDate", "endUpdateDate"}},
        {"UpdatedValidKeysByType", {"encryptionType", "startUpdateDate", "endUpdateDate"}},
        {"ValidKeys", {}},
        {"ValidKeysByApprovalNumber", {"approvalNumber"}},
        {"ValidKeysByType", {"encryptionType"}},
    };
    return queries;
}

SoapInterface authenticatorService()
{
    // The soap action is left empty; the GUID is stored as given.
    return {QStringLiteral("EndPointIAuthenticatorService"),
            QStringLiteral("{A80D52D9-EDCA-EC16-FDA6-410E24F0B00E}"),
            kKeyRegistryServiceNamespace,
            QString(),
            {{"login", {"username", "password"}, "WideString"},
             {"loginPlain", {"username", "password"}, "Boolean"},
             {"logout", {}, "Boolean"}}};
}

SoapInterface keyService()
{
    SoapInterface service{QStringLiteral("EndPointIKeyService"), QStringLiteral("{768DC7EB-DD33-B873-5D24-37EA32706BAA}"),
                          kKeyRegistryServiceNamespace, QString(), {}};
    for (const Query& q : keyQueries()) {
        const QString name = QLatin1String(q.name);
        // For the entry "Keys", which has no parameters, this adds countKeys, findKeys and
        // findKeysPaginated(firstResult, maxResults); the paging pair always follows the query's
        // own parameters.
        service.methods.append({"count" + name, q.parameters, "Int64"});
        service.methods.append({"find" + name, q.parameters, "KeyArray"});
        service.methods.append({"find" + name + "Paginated", q.parameters + QStringList{"firstResult", "maxResults"},
                                "KeyArray"});
    }
    service.methods.append({"findKeyById", {"approvalNumber", "creationDate", "code"}, "Key"});
    service.methods.append({"getSynchroDate", {}, "TXSDateTime"});
    return service;
}

} // namespace

PublicKeyDownload& publicKeyDownload()
{
    static PublicKeyDownload data;
    return data;
}

void SoapRegistry::registerInterface(const SoapInterface& declaration)
{
    // No duplicate check: a second declaration with the same name is appended too, and the find
    // functions return the first one registered.
    m_interfaces.append(declaration);
}

void SoapRegistry::registerType(const SoapType& declaration)
{
    m_types.append(declaration);
}

const SoapInterface* SoapRegistry::findInterface(const QString& name) const
{
    // Linear search in registration order.
    for (const SoapInterface& i : m_interfaces) {
        if (i.name == name)
            return &i;
    }
    return nullptr;
}

const SoapType* SoapRegistry::findType(const QString& xmlTypeName) const
{
    for (const SoapType& t : m_types) {
        if (t.xmlTypeName == xmlTypeName)
            return &t;
    }
    return nullptr;
}

SoapRegistry& soapRegistry()
{
    static SoapRegistry registry;
    return registry;
}

void registerKeyRegistryServices()
{
    // Later calls return here, so repeated start-up leaves the registry at two interfaces and
    // three types.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    SoapRegistry& registry = soapRegistry();
    registry.registerInterface(authenticatorService());
    registry.registerInterface(keyService());
    registry.registerType({"Key", "Key", kKeyRegistryTypeNamespace});
    registry.registerType({"KeyArray", "KeyArray", kKeyRegistryTypeNamespace});
    registry.registerType({"item", "item", kKeyRegistryTypeNamespace});
}
