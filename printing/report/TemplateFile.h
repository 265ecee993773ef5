#pragma once
// Templates as readable JSON files (usually Qt resources). The shape:
//
//   { "name": "frxEtykiety", "title": "Etykiety adresowe",
//     "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
//     "font": { "family": "Arial", "size": 9 },                 defaults of every text
//     "variables": { "typdok": "ORYGINAŁ" },
//     "totals": [ { "name": "sumwn", "dataset": "ArrayDS", "field": "wn", "decimals": 2 } ],
//     "bands": [
//       { "kind": "data", "name": "MasterData1", "dataset": "ArrayDS", "height": 5,
//         "stretch": true, "font": { "size": 8 },                defaults of the band's texts
//         "objects": [
//           { "type": "text", "name": "Memo22", "at": [0, 0, 7, 5], "text": "[Line#]",
//             "align": "center", "frame": "all", "fitBand": true } ] } ] }
//
// Band kinds: title, pageHeader, header, groupHeader, data, groupFooter, footer, summary, child,
// columnFooter, pageFooter; band keys: name, height, visible, stretch, dataset, condition, child,
// startNewPage, reprint, hideAfter, columns, columnGap.
// Object types: text, line, rect, picture, barcode; keys: name, at [left, top, width, height] (or
// left/top/width/height), visible, text, literal, markup, font {family, size, bold, italic,
// underline, colour}, align (left/center/right), valign (top/center/bottom), wrap, stretch,
// fitBand, gap, fill, frame ("all", "none", "top,bottom" or {sides, width, colour}), picture
// (base64 PNG/JPEG), keepAspect, barcode (ean13, ean8, code128, ean128a, ean128b, ean128c),
// moduleWidth, showText. Colours as ParseColour reads them. Lengths in millimetres.
#include <QByteArray>
#include <QString>
#include <optional>

#include "printing/report/ReportModel.h"

namespace trovela::report {

// The template of a JSON text; nullopt with the reason in *error when it is not a valid template.
std::optional<TReport> ReadTemplate(const QByteArray& json, QString* error = nullptr);
// The same from a file or a resource (":/templates/frxFakVat.json").
std::optional<TReport> LoadTemplateFile(const QString& fileName, QString* error = nullptr);

}  // namespace trovela::report
