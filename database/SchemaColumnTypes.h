#pragma once
// The columns' types of the schema's list serve the bounds checks of core (ColumnBounds.h): every
// program that links the schema installs them at start.

namespace trovela {

// True once the lookup of the columns' types is installed.
bool SchemaColumnTypesInstalled();

}  // namespace trovela
