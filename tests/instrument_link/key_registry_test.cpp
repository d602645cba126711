/*
 * Checks the key registry's data type and its start-up registration. A Key reports, property by
 * property, whether it was set. Start-up fills a SOAP registry with two interfaces and three
 * types, and a second start-up must leave the counts unchanged. The method test looks methods up
 * by name in the key interface and compares each parameter list and result type. It also checks
 * that every paginated find extends its plain find.
 */
#include "KeyRegistryService.h"

#include <gtest/gtest.h>


// Only the property that was written may report specified, so each property of a Key keeps its own
// specified state.
TEST(KeyRegistry, WritingAPropertyMarksOnlyThatOneSpecified)
{
    Key key;
    key.approvalNumber.set("OM-1234");
    EXPECT_TRUE(key.approvalNumber.specified());
    EXPECT_EQ(key.approvalNumber.value(), "OM-1234");
    EXPECT_FALSE(key.code.specified());
    EXPECT_FALSE(key.creationDate.specified());
    EXPECT_FALSE(key.updateDate.specified());
}

TEST(KeyRegistry, StartUpRegistersBothServicesAndTheThreeTypes)
{
    registerKeyRegistryServices();
    registerKeyRegistryServices();   // a second start-up adds nothing
    const SoapRegistry& registry = soapRegistry();
    // The counts are read after the second start-up, so a start-up that appended again would show
    // more than 2 interfaces and 3 types here.
    EXPECT_EQ(registry.interfaceCount(), 2);
    EXPECT_EQ(registry.typeCount(), 3);

    const SoapInterface* auth = registry.findInterface("EndPointIAuthenticatorService");
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(auth->guid, "{A80D52D9-EDCA-EC16-FDA6-410E24F0B00E}");
    EXPECT_EQ(auth->soapAction, "");
    EXPECT_EQ(auth->methods.size(), 3);

    const SoapInterface* keys = registry.findInterface("EndPointIKeyService");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->guid, "{768DC7EB-DD33-B873-5D24-37EA32706BAA}");
    // The two interfaces are only compared with each other, so this holds whatever namespace URI
    // they share.
    EXPECT_EQ(keys->namespaceUri, auth->namespaceUri);
    EXPECT_EQ(keys->soapAction, "");
    EXPECT_EQ(keys->methods.size(), 44);

    // Each type's class name must equal the name it is looked up by, and all three must sit in
    // kKeyRegistryTypeNamespace. "Keys", a near name, must not resolve.
    for (const char* type : {"Key", "KeyArray", "item"}) {
        const SoapType* t = registry.findType(type);
        ASSERT_NE(t, nullptr) << type;
        EXPECT_EQ(t->className, type);
        EXPECT_EQ(t->namespaceUri, kKeyRegistryTypeNamespace);
    }
    EXPECT_EQ(registry.findType("Keys"), nullptr);
}

TEST(KeyRegistry, KeyServiceMethodsAndTheirParameters)
{
    registerKeyRegistryServices();
    const SoapInterface* keys = soapRegistry().findInterface("EndPointIKeyService");
    ASSERT_NE(keys, nullptr);
    // Linear search by name that returns the first match or nullptr. The pointer points into
    // keys->methods, so it is only good while the registry stays as it is.
    auto method = [&](const QString& name) -> const SoapMethod* {
        for (const SoapMethod& m : keys->methods) {
            if (m.name == name)
                return &m;
        }
        return nullptr;
    };
    // Parameter names in declared order and the result type name for a sample of methods.
    // getSynchroDate takes nothing, so its list is empty.
    struct Case { const char* name; QStringList parameters; const char* result; } cases[] = {
        {"countInhibitedKeys", {"inhibitionDate"}, "Int64"},
        {"findUpdatedValidKeysByApprovalNumber", {"approvalNumber", "startUpdateDate", "endUpdateDate"}, "KeyArray"},
        {"findUpdatedUntilValidKeysByTypePaginated", {"encryptionType", "endUpdateDate", "firstResult", "maxResults"},
         "KeyArray"},
        {"findKeysPaginated", {"firstResult", "maxResults"}, "KeyArray"},
        {"findKeyById", {"approvalNumber", "creationDate", "code"}, "Key"},
        {"getSynchroDate", {}, "TXSDateTime"},
    };
    for (const Case& c : cases) {
        const SoapMethod* m = method(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->parameters, c.parameters) << c.name;
        EXPECT_EQ(m->result, c.result) << c.name;
    }
    // Every paginated find takes its find's parameters, then firstResult and maxResults.
    for (const SoapMethod& m : keys->methods) {
        if (!m.name.endsWith("Paginated"))
            continue;
        // chopped(9) drops the trailing "Paginated", so findKeysPaginated becomes findKeys. A
        // paginated method with no plain twin fails the assertion.
        const SoapMethod* plain = method(m.name.chopped(9));
        ASSERT_NE(plain, nullptr) << m.name.toStdString();
        // QStringList equality goes element by element, so the two paging names must come last,
        // after the plain find's own parameters.
        const QStringList expected = plain->parameters + QStringList{"firstResult", "maxResults"};
        EXPECT_EQ(m.parameters, expected);
    }
}
