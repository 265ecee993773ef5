#pragma once
// The warehouse screens as the rest of the program reaches them.

namespace trovela {

// Registers the warehouse editors and lists with the form factory (the dispatcher's codes WZ,
// RW, PW, MM, KPL, VRW, VPW, VMM, VKPL, VWZ and INW and the menu's WZ settlement open them from
// then on). The printouts of the warehouse
// documents are installed apart (InstallWarehousePrints). Run once at start-up; safe to run again.
void RegisterWarehouseScreens();

}  // namespace trovela
