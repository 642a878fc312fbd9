// Identifiers of the resources of tvr_koriva.dll (automation/tvr_koriva.rc).
#ifndef TVR_AUTOMATION_RESOURCE_IDS_H
#define TVR_AUTOMATION_RESOURCE_IDS_H

// String table: the module's name.
#define IDS_PROJNAME 100
// "REGISTRY": the registry script of the class koriva50.
#define IDR_KORIVA50 102
// "TYPELIB": the type library Tvr_Koriva.
#define IDR_TYPELIB 1

#endif
