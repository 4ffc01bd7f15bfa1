/*
 * Publishes the module object through g_module while it exists. InitInstance makes the factories
 * available and ExitInstance withdraws them, so overrides must call these versions.
 */
#include "OleControlModule.h"

#include "ObjectFactory.h"

namespace {
COleControlModule* g_module = nullptr;
}

COleControlModule::COleControlModule() noexcept
{
    g_module = this;
}

COleControlModule::~COleControlModule()
{
    g_module = nullptr;
}

BOOL COleControlModule::InitInstance()
{
    COleObjectFactory::RegisterAll();
    return TRUE;
}

int COleControlModule::ExitInstance()
{
    COleObjectFactory::RevokeAll();
    return 0;
}

COleControlModule* AfxGetModule() noexcept
{
    return g_module;
}
