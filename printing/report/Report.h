#pragma once
// The band report engine. Every printed document of the program goes through it:
//
//   1. a template (ReportModel.h), usually read from a JSON resource (TemplateFile.h);
//   2. filled by a builder: report variables (TReport::SetVariable), memo texts and values,
//      visibility, pictures;
//   3. laid out once over its record sets (RecordSet.h) into pages (Layout.h: Prepare);
//   4. drawn by the one renderer (Render.h) on the screen, the printer, PDF and JPEG/PNG, or
//      written as HTML (HtmlWriter.h).
//
// Values are put into texts as plain text, never evaluated.
#include "printing/report/Barcode.h"
#include "printing/report/HtmlWriter.h"
#include "printing/report/Layout.h"
#include "printing/report/Markup.h"
#include "printing/report/RecordSet.h"
#include "printing/report/Render.h"
#include "printing/report/ReportModel.h"
#include "printing/report/TemplateFile.h"
