// The suite's databases: the description of every table (one function per table, in
// data::tables) and one function per database file that creates it with all its tables.
//
// Every create function makes a new file (db::Error 3204 when it exists) and returns it open.
#pragma once

#include "data/schema.h"

#include <QStringList>

namespace data {

namespace tables {
// Path database
TableSchema TPATH();
// Translation database
TableSchema TTRAD();
// Free-field choice database: one table per choice list, under the name the free-field
// definition gives it (at most 10 characters).
TableSchema choiceTable(const QString& name);
// Document-link database
TableSchema TPROJ();
TableSchema TPROJ_DETAIL();
// Evolution list
TableSchema TEVOLUTION();
TableSchema TNUMAPPLI();
// Bookmark log
TableSchema TSIGNETS();
// Quote database
TableSchema TPAR();
TableSchema TSOC();
TableSchema TDOS();
TableSchema TDEV();
TableSchema TTYP();
TableSchema TPRO();
TableSchema TMACRO();
TableSchema TZPR();
TableSchema TZMN();
TableSchema TZCH();
TableSchema TBUSER_LIBOPE();
TableSchema TBUSER_NATVEH();
// Commercial database (the first four also in the quote database)
TableSchema TCLI();
TableSchema TCLI_CONTACT();
TableSchema TCAT();
TableSchema TCDP();
TableSchema TPAYS();
TableSchema TVIS();
TableSchema TCAL();
TableSchema TPRIX();
TableSchema TREMI();
TableSchema TVEH();
TableSchema TAFF();
TableSchema TAFS();
TableSchema TFAC();
// Production database
TableSchema TGAM();
TableSchema TSEC();
TableSchema THEU();
// Purchasing database
TableSchema TTRF();
TableSchema TFOU();
TableSchema TCMD();
TableSchema TCMD_DETAIL();
// Stock database
TableSchema TARTI();
TableSchema TPARA();
TableSchema TFAM();
TableSchema TFAM_DETAIL();
TableSchema TLIEN();
TableSchema TMVTS();
TableSchema TARTIS();
TableSchema TSite();
// Work tables (templates in the quote database, copies in the work database)
TableSchema TMP_TABLEAU();
TableSchema TMP_NOMENC();
TableSchema TMP_RENTA();
TableSchema TMP_STATAFF();
TableSchema TMP_DOS();
TableSchema TMP_DEV();
TableSchema TMP_MAIL();
TableSchema TMP_TRAD();
// The index the start-up puts on the translation work table once it holds rows: on T_ABREGE
// alone, neither primary nor unique (several texts share their first 20 characters).
IndexDef NTX_ABREGE();
}  // namespace tables

// The work-table templates TMP_* the quote database holds, in creation order.
QVector<TableSchema> workTableTemplates();

// Database descriptions.
DatabaseSchema pathSchema();
DatabaseSchema translationSchema();
DatabaseSchema choiceSchema(const QStringList& choiceTables);
DatabaseSchema documentLinkSchema();
DatabaseSchema evolutionSchema();
DatabaseSchema bookmarkLogSchema();
DatabaseSchema quoteSchema();
// A quote database as an older release left it: without the items the structure update adds.
DatabaseSchema oldQuoteSchema();
DatabaseSchema commercialSchema();
DatabaseSchema productionSchema();
DatabaseSchema purchasingSchema();
DatabaseSchema stockSchema();
// The work database with every work table (what the start-up copies from the templates).
DatabaseSchema workSchema();

// One function per database file.
db::DatabasePtr createPathDatabase(const QString& path);
db::DatabasePtr createTranslationDatabase(const QString& path);
db::DatabasePtr createChoiceDatabase(const QString& path, const QStringList& choiceTables);
db::DatabasePtr createDocumentLinkDatabase(const QString& path);
db::DatabasePtr createEvolutionDatabase(const QString& path);
db::DatabasePtr createBookmarkLogDatabase(const QString& path);
db::DatabasePtr createQuoteDatabase(const QString& path);
db::DatabasePtr createOldQuoteDatabase(const QString& path);
db::DatabasePtr createCommercialDatabase(const QString& path);
db::DatabasePtr createProductionDatabase(const QString& path);
db::DatabasePtr createPurchasingDatabase(const QString& path);
db::DatabasePtr createStockDatabase(const QString& path);
db::DatabasePtr createWorkDatabase(const QString& path);

}  // namespace data
