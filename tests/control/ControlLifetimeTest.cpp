// When the module may be unloaded: only once every control, page, class
// factory and server lock that a host holds is gone.
#include "ControlModule.h"
#include "Identities.h"

#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>

#include <iterator>
#include <vector>

namespace {

// Checks that the module's CanUnloadNow answers S_FALSE while a host still holds something from it
// and S_OK once that is gone. Small functions each produce one kind of object and drop the control
// or container they went through, so the returned pointer is the one reference left. The tests
// then release that object, a set of interfaces or a server lock and ask the module again. Each
// test depends on SetUp finding the module unloadable at the start.
class ControlLifetime : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Loaded());
        // Without this baseline, an S_FALSE later on could come from something left over rather
        // than from the object under test.
        ASSERT_EQ(m_module.CanUnloadNow(), S_OK);
    }

    // Declared before the module, so it is built first and destroyed last, which keeps OLE
    // initialised while the module goes away.
    OleSession m_ole;
    ControlModule m_module;
};

// What a host may be left holding; the control itself is released before.
ComPtr<IUnknown> ControlItself(const ControlModule& module)
{
    // The temporary control pointer is released at the end of the statement, leaving the returned
    // IUnknown as the holder.
    return module.CreateControl().query<IUnknown>(IID_IUnknown);
}

ComPtr<IUnknown> PropertyPage(const ControlModule& module)
{
    return module.Create<IUnknown>(CLSID_QuillforgePennaAXPropPage, IID_IUnknown);
}

ComPtr<IUnknown> ClassFactory(const ControlModule& module)
{
    ComPtr<IUnknown> factory;
    // The result is not checked here: a failure leaves the pointer null, and the test's
    // ASSERT_TRUE reports it.
    module.GetClassObject(CLSID_QuillforgePennaAX, IID_IClassFactory, factory.put_void());
    return factory;
}

ComPtr<IUnknown> EventConnectionPoint(const ControlModule& module)
{
    auto container = module.CreateControl().query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    if (container)
        container->FindConnectionPoint(DIID__DQuillforgePennaAXEvents, point.put());
    // The container pointer goes out of scope on return, so the connection point alone has to keep
    // the module loaded.
    return point.query<IUnknown>(IID_IUnknown);
}

ComPtr<IUnknown> ConnectionPointList(const ControlModule& module)
{
    auto container = module.CreateControl().query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ComPtr<IEnumConnectionPoints> points;
    if (container)
        container->EnumConnectionPoints(points.put());
    return points.query<IUnknown>(IID_IUnknown);
}

ComPtr<IUnknown> VerbList(const ControlModule& module)
{
    auto object = module.CreateControl().query<IOleObject>(IID_IOleObject);
    ComPtr<IEnumOLEVERB> verbs;
    if (object)
        object->EnumVerbs(verbs.put());
    return verbs.query<IUnknown>(IID_IUnknown);
}

TEST_F(ControlLifetime, ModuleStaysWhileAnythingAHostHoldsLives)
{
    const struct {
        const char* name;
        ComPtr<IUnknown> (*hold)(const ControlModule&);
    } holders[] = {
        {"a control", ControlItself},
        {"a property page", PropertyPage},
        {"a class factory", ClassFactory},
        {"the control's event connection point", EventConnectionPoint},
        {"the control's connection point list", ConnectionPointList},
        {"the control's verb list", VerbList},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        ComPtr<IUnknown> held = holder.hold(m_module);
        ASSERT_TRUE(held);
        // A held verb list or connection point counts as much as a control does, since its code
        // lies in the module as well.
        EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
        held.reset();
        // Has to be S_OK again before the next holder is tried, or one leak would spoil the cases
        // that follow.
        EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
    }
}

TEST_F(ControlLifetime, EveryInterfaceGoesBackToZero)
{
    ComPtr<IDispatch> control = m_module.CreateControl();
    ASSERT_TRUE(control);
    // clang-format off
    const IID* interfaces[] = {
        &IID_IOleObject,          &IID_IOleControl,       &IID_IOleInPlaceObjectWindowless,
        &IID_IOleInPlaceActiveObject, &IID_IViewObjectEx, &IID_IPersistStreamInit,
        &IID_IPersistPropertyBag, &IID_IPersistStorage,   &IID_IProvideClassInfo2,
        &IID_ISpecifyPropertyPages, &IID_IConnectionPointContainer, &DIID__DQuillforgePennaAX,
    };
    // clang-format on
    std::vector<ComPtr<IUnknown>> held;
    for (const IID* iid : interfaces) {
        held.push_back(control.query<IUnknown>(*iid));
        EXPECT_TRUE(held.back());
    }
    // One reference for the control pointer and one for each of the 12 interfaces gives 13, so
    // every query has to add to the same count.
    EXPECT_EQ(References(control.get()), 1u + std::size(interfaces));
    held.clear();
    // The original control pointer is still held after the others are cleared.
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(control.release()->Release(), 0u);
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(ControlLifetime, ServerLockKeepsTheModuleUntilItIsUndone)
{
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(m_module.GetClassObject(CLSID_QuillforgePennaAX, IID_IClassFactory, factory.put_void()), S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    // Drops the factory so that the lock alone is left to keep the module.
    factory.reset();
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);

    // A control made and released meanwhile does not undo the lock.
    EXPECT_EQ(m_module.CreateControl().release()->Release(), 0u);
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);

    // The lock is undone through a newly obtained factory, so it has to be counted for the module
    // and not in the factory object that set it.
    ASSERT_EQ(m_module.GetClassObject(CLSID_QuillforgePennaAX, IID_IClassFactory, factory.put_void()), S_OK);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    // The lock is gone, but the factory itself is still held. The reset below gives up that last
    // reference.
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
    factory.reset();
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

}  // namespace
