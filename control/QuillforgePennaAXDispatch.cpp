// The control's dispatch table: the members of AutomationInterface.h bound to
// their handlers.
#include "QuillforgePennaAXCtrl.h"

#include "AutomationInterface.h"
#include "DispatchThunks.h"

const DispatchEntry* CQuillforgePennaAXCtrl::GetDispatchMap() const
{
    using C = CQuillforgePennaAXCtrl;
#define QUILLFORGE_METHOD_ENTRY(name, dispid, result, parameters, help, handler) \
    {name, dispid, DispatchEntry::Kind::Method, parameters, result, DispCall<&C::handler>, nullptr},
#define QUILLFORGE_PROPERTY_ENTRY(name, dispid, type, help, reader, writer) \
    {name, dispid, DispatchEntry::Kind::Property, kNoParameters, type, DispCall<&C::reader>, DispWrite<&C::writer>},
    // The formatter cannot see that each list expands to entries with their commas.
    // clang-format off
    static const DispatchEntry table[] = {
        QUILLFORGE_AUTOMATION_METHODS(QUILLFORGE_METHOD_ENTRY)
        QUILLFORGE_AUTOMATION_PROPERTIES(QUILLFORGE_PROPERTY_ENTRY)
        {nullptr, DISPID_UNKNOWN, DispatchEntry::Kind::Method, kNoParameters, VT_EMPTY, nullptr, nullptr},
    };
    // clang-format on
#undef QUILLFORGE_METHOD_ENTRY
#undef QUILLFORGE_PROPERTY_ENTRY
    return table;
}
