#pragma once
// The names and texts the preview window builds from document data for its files and mails.
// Every name is a plain file name (no folders); HTML is escaped.
#include <QString>

#include "printing/preview/ReportBlocks.h"

namespace trovela {

// The documents whose saves offer the original, copy and duplicate variants.
bool UsesVariantSaveMenu(const QString& printKind);

// Proposed names of the save dialogs: plain PDF/JPEG saves "Plik", "Oferta 52024" (offers) or
// "Zamówienie …" (orders); the variants the number without "/"; HTML the number with blanks for
// "/". Characters a file name cannot hold are dropped.
QString PlainSaveFileName(const QString& sourceKind, const QString& documentNumber);
QString VariantSaveFileName(const QString& documentNumber);
QString HtmlSaveFileName(const QString& documentNumber);

// The mail attachment in the folder Exp: "dokument_" + the number with "_" for "/" + ".pdf";
// any other character that could leave the folder becomes "_".
QString MailAttachmentPath(const QString& documentNumber);

// "Faktura" or the preview's document word, replaced by the word of a card-file printout.
QString MailDocumentWord(const QString& documentWord, const QString& sourceKind);
// The HTML body of a mailed printout: the firm's name, address and contacts, escaped.
QString MailBody(const TFirmPrintData& firm);

}  // namespace trovela
