// Names of the suite's databases, tables and fields: the one place where they are spelled.
//
// One namespace per table: `Table` is the table's name, every other constant one of its fields,
// e.g. data::TDOS::Table == "TDOS", data::TDOS::NUMDOSS == "TDOS_NUMDOSS". They are plain
// character arrays, usable wherever a QString is expected (QString(data::TDOS::SOC)). Numbered
// fields (free fields 1..15, translation columns) are built by small functions.
//
// Field names keep the spelling of the suite's own files (mixed case included); the engine
// matches names without regard to case, so TCLI_Pays and TCLI_PAYS are the same field.
#pragma once

#include <QString>

namespace data {

// Index names.
inline constexpr char PrimaryKey[] = "PrimaryKey";
// The function data::tables::NTX_ABREGE() has the same name. In code inside data::tables the
// function hides this constant, so the index name must be written data::NTX_ABREGE there. The
// table namespaces do not have this problem: before a :: the compiler looks only for namespaces
// and types, so TDOS::Table still works next to the function TDOS().
inline constexpr char NTX_ABREGE[] = "NTX_ABREGE";

// File names of the suite.
namespace files {
// These are bare file names without a folder, so whoever opens a file has to put the directory in
// front. The engine's indifference to case covers table and field names, not files: on a
// case-sensitive file system the spelling here must match the file on disk exactly.
inline constexpr char SettingsFile[] = "muraldis.ini";
inline constexpr char PathDatabase[] = "DBPATH.MDB";
inline constexpr char TranslationDatabase[] = "BDTRAD.MDB";
inline constexpr char WorkDatabase[] = "BDLOC.MDB";
inline constexpr char ChoiceDatabase[] = "CTRLKORV.MDB";
inline constexpr char DocumentLinkDatabase[] = "FILOMAR.MDB";
inline constexpr char EvolutionDatabase[] = "EvolutionV95.MDB";
inline constexpr char BookmarkLogDatabase[] = "SIGNETS.MDB";
// The suite databases' usual names (the path table may give others).
inline constexpr char QuoteDatabase[] = "KORVANEX.MDB";
inline constexpr char StockDatabase[] = "BRELANCO.MDB";
inline constexpr char CommercialDatabase[] = "COMMERCIAL.MDB";
inline constexpr char ProductionDatabase[] = "PRODUCTION.MDB";
inline constexpr char PurchasingDatabase[] = "ACHATS.MDB";
}  // namespace files

// Application numbers of the suite, as the path table keys them.
namespace appli {
// These numbers are stored data, not just an enumeration: TPATH_NumAppli holds them as its key.
// Renumbering one would make the rows of existing path databases point to the wrong application.
// For example, the row with TPATH_NumAppli = 4 is the one for the quote database, whose usual name
// is KORVANEX.MDB.
inline constexpr int Stock = 1;
inline constexpr int Commercial = 2;
inline constexpr int Production = 3;
inline constexpr int Quote = 4;
inline constexpr int Purchasing = 5;
}  // namespace appli

// ---------------------------------------------------------------------------------------------
// Path database DBPATH.MDB

namespace TPATH {
// Every table namespace below spells its table's name as Table, so a using-directive for two of
// them makes a plain Table ambiguous; keep the qualifier. Two of these arrays compared with ==
// compare addresses, not text, so turn one side into a QString first. That conversion is implicit
// only as long as QT_NO_CAST_FROM_ASCII is not defined.
inline constexpr char Table[] = "TPATH";
inline constexpr char NumAppli[] = "TPATH_NumAppli";  // the key: the application number
inline constexpr char NOMMDB[] = "TPATH_NOMMDB";
inline constexpr char path[] = "TPATH_path";
}  // namespace TPATH

// ---------------------------------------------------------------------------------------------
// Translation database BDTRAD.MDB

namespace TTRAD {
inline constexpr char Table[] = "TTRAD";
// The fields here start with T_, not with the table's name. TMP_TRAD::VALEUR is the same text, so
// a query over both tables must put the table name in front of the field.
inline constexpr char VALEUR[] = "T_VALEUR";
inline constexpr int Languages = 5;  // columns T_TRAD1 .. T_TRAD5
// The number goes in as it is, without a range check: TRAD(3) gives "T_TRAD3", but TRAD(0) gives
// "T_TRAD0" and TRAD(6) gives "T_TRAD6", for which there is no column. Callers must stay within 1
// .. Languages.
inline QString TRAD(int language) { return QStringLiteral("T_TRAD%1").arg(language); }
}  // namespace TTRAD

// ---------------------------------------------------------------------------------------------
// Free-field choice database CTRLKORV.MDB: one table per choice list, named by TPAR_USERn_TAB.

namespace TBUSER {
// There is no Table constant here because the table's name is data: it is read from the field
// TPAR::USER_TAB(n). The two field names are the same in each choice table, and also serve the
// fixed tables TBUSER_LIBOPE and TBUSER_NATVEH.
inline constexpr char Libelle[] = "TBUSER_Libelle";
inline constexpr char Ordre[] = "TBUSER_Ordre";
// A longer name would not fit the field that refers to the table, so the list could not be reached
// from its free field. The fixed names TBUSER_LIBOPE and TBUSER_NATVEH have 13 characters and
// therefore cannot be entered as a choice list.
inline constexpr int TableNameMax = 10;  // TPAR_USERn_TAB holds at most 10 characters
}  // namespace TBUSER

// ---------------------------------------------------------------------------------------------
// Document-link database FILOMAR.MDB

namespace TPROJ {
inline constexpr char Table[] = "TPROJ";
// TPROJ_DETAIL has a field with exactly this name. Neither carries a table prefix, so a query over
// both tables must write TPROJ.PROJET or TPROJ_DETAIL.PROJET.
inline constexpr char PROJET[] = "PROJET";
inline constexpr char PATHBASE[] = "PATHBASE";
inline constexpr char NOMBASE[] = "NOMBASE";
inline constexpr char NomTable[] = "NomTable";
// The first of the three has no digit, so the names cannot be built from a number 1 .. 3 the way
// the free fields are.
inline constexpr char Nomchamp[] = "Nomchamp";
inline constexpr char Nomchamp2[] = "Nomchamp2";
inline constexpr char Nomchamp3[] = "Nomchamp3";
}  // namespace TPROJ

namespace TPROJ_DETAIL {
inline constexpr char Table[] = "TPROJ_DETAIL";
inline constexpr char PROJET[] = "PROJET";
inline constexpr char VALCHAMP[] = "VALCHAMP";
inline constexpr char PATHDOC[] = "PATHDOC";
inline constexpr char NOMDOC[] = "NOMDOC";
}  // namespace TPROJ_DETAIL

// ---------------------------------------------------------------------------------------------
// Evolution list EvolutionV95.MDB

namespace TEVOLUTION {
inline constexpr char Table[] = "TEVOLUTION";
// TEVOLUTION and TNUMAPPLI both have this unprefixed field, so it needs the table name in front
// when they are queried together. The path table's field is a different name, TPATH_NumAppli.
inline constexpr char NUMAPPLI[] = "NUMAPPLI";
inline constexpr char REVISION[] = "REVISION";
// DATE is also a type name in SQL, and here it has no prefix to tell it apart. In a query text,
// mark it as a field, with its table name or in brackets.
inline constexpr char DATE[] = "DATE";
inline constexpr char DETAIL[] = "DETAIL";
}  // namespace TEVOLUTION

namespace TNUMAPPLI {
inline constexpr char Table[] = "TNUMAPPLI";
inline constexpr char NUMAPPLI[] = "NUMAPPLI";
inline constexpr char MODULE[] = "MODULE";
}  // namespace TNUMAPPLI

// ---------------------------------------------------------------------------------------------
// Bookmark log SIGNETS.MDB

namespace TSIGNETS {
inline constexpr char Table[] = "TSIGNETS";
inline constexpr char Appli[] = "SIGNETS_Appli";
inline constexpr char nomdot[] = "SIGNETS_nomdot";
inline constexpr char nomsignet[] = "SIGNETS_nomsignet";
}  // namespace TSIGNETS

// ---------------------------------------------------------------------------------------------
// Quote database (application 4)

namespace TPAR {
inline constexpr char Table[] = "TPAR";
inline constexpr char Ver[] = "TPAR_Ver";
inline constexpr char DOCINIT[] = "TPAR_DOCINIT";
inline constexpr char LIBDEV1[] = "TPAR_LIBDEV1";
inline constexpr char LIBDEV2[] = "TPAR_LIBDEV2";
inline constexpr char COEFFDEV[] = "TPAR_COEFFDEV";
inline constexpr char TxTVADef[] = "TPAR_TxTVADef";
inline constexpr char TYP_TARIF_MAT[] = "TPAR_TYP_TARIF_MAT";
inline constexpr char TYP_TARIF_MO[] = "TPAR_TYP_TARIF_MO";
inline constexpr char PATH_EXCEL[] = "TPAR_PATH_EXCEL";
inline constexpr char NOMFICH_EXCEL[] = "TPAR_NOMFICH_EXCEL";
inline constexpr char Word_Rapide[] = "TPAR_Word_Rapide";
// TDOS::UserFields must stay equal to this count: field n of a dossier, TDOS::USER(n), is
// described by the definition fields with the same n here. A loop over one and a lookup in the
// other would otherwise run past the existing columns.
inline constexpr int UserFields = 15;  // free dossier fields 1 .. 15
// The number stands at the end here but in the middle for the four functions below: for n = 12
// this gives "TPAR_LIBUSER12", while USER_TYP(12) gives "TPAR_USER12_TYP". Numbers are not padded
// with zeros, and n is not checked against 1 .. UserFields.
inline QString LIBUSER(int n) { return QStringLiteral("TPAR_LIBUSER%1").arg(n); }
inline QString USER_TYP(int n) { return QStringLiteral("TPAR_USER%1_TYP").arg(n); }
inline QString USER_LNG(int n) { return QStringLiteral("TPAR_USER%1_LNG").arg(n); }
inline QString USER_DEC(int n) { return QStringLiteral("TPAR_USER%1_DEC").arg(n); }
// The value of this field is itself a table name in the choice database; the fields of that table
// are in data::TBUSER.
inline QString USER_TAB(int n) { return QStringLiteral("TPAR_USER%1_TAB").arg(n); }
}  // namespace TPAR

namespace TSOC {
inline constexpr char Table[] = "TSOC";
inline constexpr char CODE[] = "TSOC_CODE";
inline constexpr char LIB[] = "TSOC_LIB";
inline constexpr char NSEQ[] = "TSOC_NSEQ";
inline constexpr char Desactive[] = "TSOC_Desactive";
}  // namespace TSOC

namespace TDOS {
inline constexpr char Table[] = "TDOS";
inline constexpr char SOC[] = "TDOS_SOC";
// NUMDOSS and NUMDOS, further down, are two separate fields that differ by a single S. Both
// compile in the same places, so a slip between them shows up only in the data.
inline constexpr char NUMDOSS[] = "TDOS_NUMDOSS";
inline constexpr char CLIENT[] = "TDOS_CLIENT";
inline constexpr char CONTACT[] = "TDOS_CONTACT";
inline constexpr char TYPE[] = "TDOS_TYPE";
inline constexpr char CAL[] = "TDOS_CAL";
inline constexpr char CM[] = "TDOS_CM";
inline constexpr char RESUME[] = "TDOS_RESUME";
inline constexpr char STYPTRAV[] = "TDOS_STYPTRAV";
inline constexpr char NATVEH[] = "TDOS_NATVEH";
inline constexpr char IMMAT[] = "TDOS_IMMAT";
inline constexpr char ComplIdent[] = "TDOS_ComplIdent";
inline constexpr char NUMDOS[] = "TDOS_NUMDOS";
// This repeats TPAR::UserFields, and the two have to be changed together, along with the columns
// of both tables.
inline constexpr int UserFields = 15;
// USER(1) and USER(2) give the same text as the constants USER1 and USER2 below. The function
// builds a new QString on each call; the constants are plain arrays and also work where a
// compile-time name is needed. n is not checked, so USER(16) returns a name without a column.
inline QString USER(int n) { return QStringLiteral("TDOS_USER%1").arg(n); }
// Free fields 1 and 2 by themselves: they are also columns of the dossier lists.
inline constexpr char USER1[] = "TDOS_USER1";
inline constexpr char USER2[] = "TDOS_USER2";
}  // namespace TDOS

namespace TDEV {
inline constexpr char Table[] = "TDEV";
inline constexpr char SOC[] = "TDEV_SOC";
inline constexpr char NUMDOSS[] = "TDEV_NUMDOSS";
inline constexpr char NSEQ[] = "TDEV_NSEQ";
// The quote's fields keep the TDEV_ prefix here and in the work table TMP_DEV, but TMP_RENTA
// spells its own date field DATDEV and has no prefix at all. A name taken from one table cannot be
// used on the other.
inline constexpr char DATE[] = "TDEV_DATE";
inline constexpr char DATREL[] = "TDEV_DATREL";
inline constexpr char MONTANT[] = "TDEV_MONTANT";
inline constexpr char TEMPS[] = "TDEV_TEMPS";
inline constexpr char TXTVA[] = "TDEV_TXTVA";
inline constexpr char TARMAT[] = "TDEV_TARMAT";
inline constexpr char TARMO[] = "TDEV_TARMO";
inline constexpr char NOTE[] = "TDEV_NOTE";
}  // namespace TDEV

namespace TTYP {
inline constexpr char Table[] = "TTYP";
inline constexpr char CODE[] = "TTYP_CODE";
inline constexpr char LIB[] = "TTYP_LIB";
inline constexpr char Desactive[] = "TTYP_Desactive";
inline constexpr char TARMAT[] = "TTYP_TARMAT";
inline constexpr char TARMO[] = "TTYP_TARMO";
inline constexpr char DART1A[] = "TTYP_DART1A";
inline constexpr char DART2A[] = "TTYP_DART2A";
inline constexpr char DART1F[] = "TTYP_DART1F";
inline constexpr char DART2F[] = "TTYP_DART2F";
inline constexpr char DTRF1[] = "TTYP_DTRF1";
inline constexpr char DTRF2[] = "TTYP_DTRF2";
inline constexpr char MaskET1[] = "TTYP_MaskET1";
inline constexpr char MaskET2[] = "TTYP_MaskET2";
// From here on comes a second set parallel to the one above: DART1A to DTRF2 each have a
// counterpart with _HT added, for example TTYP_DTRF1 and TTYP_DTRF1_HT. A field added to one set
// usually needs its partner in the other, and code that picks a set must take all its names from
// the same one.
inline constexpr char DART1A_HT[] = "TTYP_DART1A_HT";
inline constexpr char DART2A_HT[] = "TTYP_DART2A_HT";
inline constexpr char DART1F_HT[] = "TTYP_DART1F_HT";
inline constexpr char DART2F_HT[] = "TTYP_DART2F_HT";
inline constexpr char DTRF1_HT[] = "TTYP_DTRF1_HT";
inline constexpr char DTRF2_HT[] = "TTYP_DTRF2_HT";
// The masks break the _HT pattern: the counterpart of TTYP_MaskET1 is TTYP_MaskHT1, not
// TTYP_MaskET1_HT. Building the second set's names by adding _HT would therefore fail for these
// two fields.
inline constexpr char MaskHT1[] = "TTYP_MaskHT1";
inline constexpr char MaskHT2[] = "TTYP_MaskHT2";
inline constexpr char LibEnTitre[] = "TTYP_LibEnTitre";
inline constexpr char TitreEnGras[] = "TTYP_TitreEnGras";
inline constexpr char TitreSouligne[] = "TTYP_TitreSouligne";
inline constexpr char TitreCorps[] = "TTYP_TitreCorps";
}  // namespace TTYP

namespace TPRO {
inline constexpr char Table[] = "TPRO";
inline constexpr char CODE[] = "TPRO_CODE";
inline constexpr char LIB[] = "TPRO_LIB";
inline constexpr char PU[] = "TPRO_PU";
}  // namespace TPRO

namespace TMACRO {
inline constexpr char Table[] = "TMACRO";
inline constexpr char NomMacro[] = "TMACRO_NomMacro";
inline constexpr char Form[] = "TMACRO_Form";
inline constexpr char Detail[] = "TMACRO_Detail";
}  // namespace TMACRO

namespace TZPR {
inline constexpr char Table[] = "TZPR";
inline constexpr char PROFIL[] = "TZPR_PROFIL";
inline constexpr char MDP[] = "TZPR_MDP";
inline constexpr char NOTE[] = "TZPR_NOTE";
}  // namespace TZPR

namespace TZMN {
inline constexpr char Table[] = "TZMN";
inline constexpr char PROFIL[] = "TZMN_PROFIL";
inline constexpr char NOM[] = "TZMN_NOM";
inline constexpr char ACCES[] = "TZMN_ACCES";
}  // namespace TZMN

namespace TZCH {
inline constexpr char Table[] = "TZCH";
inline constexpr char PROFIL[] = "TZCH_PROFIL";
inline constexpr char FRMNOM[] = "TZCH_FRMNOM";
inline constexpr char CHPNOM[] = "TZCH_CHPNOM";
inline constexpr char CHPTAG[] = "TZCH_CHPTAG";
inline constexpr char ACCES[] = "TZCH_ACCES";
}  // namespace TZCH

// Optional label tables of the dossier window's combos (fields in data::TBUSER).
namespace TBUSER_LIBOPE {
// The namespace holds only the table name, since the fields are TBUSER::Libelle and TBUSER::Ordre.
// Unlike the choice lists, this table stands in the quote database, so it must be looked up there
// and not in CTRLKORV.MDB.
inline constexpr char Table[] = "TBUSER_LIBOPE";
}
namespace TBUSER_NATVEH {
inline constexpr char Table[] = "TBUSER_NATVEH";
}

// Saved query of the dossiers for the document links.
namespace RDOS {
// The constant is called Query, not Table, because RDOS is a saved query: there is no function for
// it in data::tables, and its fields come from the query's own column list.
inline constexpr char Query[] = "RDOS";
// This column has no prefix and is spelled the same as TMP_RENTA::NUMDEV, while the commercial
// tables write TAFF_NUMDEV and TAFS_NUMDEV.
inline constexpr char NUMDEV[] = "NUMDEV";
}

// ---------------------------------------------------------------------------------------------
// Commercial database (application 2); TCLI, TCLI_CONTACT, TCAT and TCDP also stand in the quote
// database for a suite without commercial database.

namespace TCLI {
// As the table can stand in either of two databases, its name does not tell which copy is meant.
// That depends on the database the query runs on, so code must choose the database first and keep
// to it for the related tables.
inline constexpr char Table[] = "TCLI";
inline constexpr char CODE[] = "TCLI_CODE";
inline constexpr char RS[] = "TCLI_RS";
inline constexpr char ADR1[] = "TCLI_ADR1";
inline constexpr char ADR2[] = "TCLI_ADR2";
inline constexpr char ADR3[] = "TCLI_ADR3";
inline constexpr char CODP[] = "TCLI_CODP";
inline constexpr char VILLE[] = "TCLI_VILLE";
// Only the engine ignores case. A QString comparison with == does not, so a field name read back
// from a file should be compared with this constant using Qt::CaseInsensitive.
inline constexpr char Pays[] = "TCLI_Pays";
inline constexpr char TEL1[] = "TCLI_TEL1";
inline constexpr char FAX1[] = "TCLI_FAX1";
inline constexpr char EMAIL[] = "TCLI_EMAIL";
inline constexpr char Notes1[] = "TCLI_Notes1";
inline constexpr char Notes2[] = "TCLI_Notes2";
inline constexpr char Notes3[] = "TCLI_Notes3";
inline constexpr char PCRemise[] = "TCLI_PCRemise";
inline constexpr char Categ[] = "TCLI_Categ";
inline constexpr char CondPaie[] = "TCLI_CondPaie";
inline constexpr char ModPaie[] = "TCLI_ModPaie";
inline constexpr char Valide[] = "TCLI_Valide";
inline constexpr char MEMO[] = "TCLI_MEMO";
// TCLI_CONTACT1 is a field of TCLI, whereas TCLI_CONTACT without the digit is a table of its own.
inline constexpr char CONTACT1[] = "TCLI_CONTACT1";
inline constexpr char FONCT1[] = "TCLI_FONCT1";
inline constexpr char Portab1[] = "TCLI_Portab1";
// Since the engine ignores case, only the final 1 separates this field from TCLI_EMAIL above. They
// are two fields, and the C++ names EMAIL and EMail1 must not be swapped.
inline constexpr char EMail1[] = "TCLI_EMail1";
// TCLI_TEL and TCLI_FAX exist beside TCLI_TEL1 and TCLI_FAX1. They are not shorter spellings of
// the same fields.
inline constexpr char TEL[] = "TCLI_TEL";
inline constexpr char FAX[] = "TCLI_FAX";
inline constexpr char USER1[] = "TCLI_USER1";
inline constexpr char USER2[] = "TCLI_USER2";
inline constexpr char TVAIntra[] = "TCLI_TVAIntra";
inline constexpr char TauxMDO[] = "TCLI_TauxMDO";
inline constexpr char Fiabilite[] = "TCLI_Fiabilite";
}  // namespace TCLI

namespace TCLI_CONTACT {
inline constexpr char Table[] = "TCLI_CONTACT";
inline constexpr char CodCli[] = "TCLI_CONTACT_CodCli";
inline constexpr char Num[] = "TCLI_CONTACT_Num";
// The prefix is written TCLI_Contact_ here and TCLI_CONTACT_ in the other fields. The engine does
// not mind, but a case-sensitive prefix test on field names would miss this one.
inline constexpr char Nom[] = "TCLI_Contact_Nom";
inline constexpr char Fonct[] = "TCLI_CONTACT_Fonct";
inline constexpr char Tel[] = "TCLI_CONTACT_Tel";
inline constexpr char Fax[] = "TCLI_CONTACT_Fax";
inline constexpr char Portab[] = "TCLI_CONTACT_Portab";
inline constexpr char mail[] = "TCLI_CONTACT_mail";
}  // namespace TCLI_CONTACT

namespace TCAT {
inline constexpr char Table[] = "TCAT";
inline constexpr char CODE[] = "TCAT_CODE";
inline constexpr char LIBELLE[] = "TCAT_LIBELLE";
}  // namespace TCAT

namespace TCDP {
inline constexpr char Table[] = "TCDP";
inline constexpr char CODE[] = "TCDP_CODE";
// C++ names are case-sensitive even though the engine's are not: this is TCDP::libelle, while the
// table above has TCAT::LIBELLE. The constants follow the spelling of the field, so check it here
// before use.
inline constexpr char libelle[] = "TCDP_libelle";
}  // namespace TCDP

namespace TPAYS {
inline constexpr char Table[] = "TPAYS";
inline constexpr char CODE[] = "TPAYS_CODE";
inline constexpr char LIBELLE[] = "TPAYS_LIBELLE";
}  // namespace TPAYS

namespace TVIS {
inline constexpr char Table[] = "TVIS";
inline constexpr char NumLig[] = "TVIS_NumLig";
inline constexpr char CodCli[] = "TVIS_CodCli";
inline constexpr char DatePrev[] = "TVIS_DatePrev";
inline constexpr char Resume[] = "TVIS_Resume";
inline constexpr char DateRea[] = "TVIS_DateRea";
inline constexpr char Cal[] = "TVIS_Cal";
inline constexpr char Contact[] = "TVIS_Contact";
inline constexpr char Detail[] = "TVIS_Detail";
}  // namespace TVIS

namespace TCAL {
inline constexpr char Table[] = "TCAL";
inline constexpr char CODE[] = "TCAL_CODE";
inline constexpr char NOM[] = "TCAL_NOM";
inline constexpr char TEL[] = "TCAL_TEL";
inline constexpr char MAIL[] = "TCAL_MAIL";
}  // namespace TCAL

namespace TPRIX {
inline constexpr char Table[] = "TPRIX";
inline constexpr char CODART[] = "TPRIX_CODART";
inline constexpr char MAXTRANCHE[] = "TPRIX_MAXTRANCHE";
// The letters are PUV here and PVU in the article table: TPRIX_PUV1 and TARTI_PVU1 are different
// fields of different databases, easily confused when both are used in one routine.
inline constexpr char PUV1[] = "TPRIX_PUV1";
inline constexpr char PUV2[] = "TPRIX_PUV2";
}  // namespace TPRIX

namespace TREMI {
inline constexpr char Table[] = "TREMI";
inline constexpr char CATEG[] = "TREMI_CATEG";  // customer category (TCAT_CODE), first key field
inline constexpr char CLREM[] = "TREMI_CLREM";  // article discount class (TARTI_CLREM), second
inline constexpr char PC1[] = "TREMI_PC1";
inline constexpr char PC2[] = "TREMI_PC2";
}  // namespace TREMI

namespace TVEH {
inline constexpr char Table[] = "TVEH";
inline constexpr char IMMAT[] = "TVEH_IMMAT";
inline constexpr char ComplIdent[] = "TVEH_ComplIdent";
inline constexpr char MARQUE[] = "TVEH_MARQUE";
inline constexpr char CODCLI[] = "TVEH_CODCLI";
// Loops over this table's free fields must start here and not at 1. There are 13 of them, 3 to 15,
// so the last number matches TDOS::UserFields while the count does not.
inline constexpr int FirstUserField = 3;  // TVEH_USER3 .. TVEH_USER15
// USER(3) gives "TVEH_USER3". USER(1) and USER(2) also return a name without complaint, but those
// lie below FirstUserField and have no column.
inline QString USER(int n) { return QStringLiteral("TVEH_USER%1").arg(n); }
}  // namespace TVEH

namespace TAFF {
inline constexpr char Table[] = "TAFF";
inline constexpr char NUMDEV[] = "TAFF_NUMDEV";
inline constexpr char NUMAFF[] = "TAFF_NUMAFF";
inline constexpr char NomClient[] = "TAFF_NomClient";
inline constexpr char DatCrea[] = "TAFF_DatCrea";
inline constexpr char QTE[] = "TAFF_QTE";
inline constexpr char DatMaj[] = "TAFF_DatMaj";
inline constexpr char TYPTRAV[] = "TAFF_TYPTRAV";
inline constexpr char Etat[] = "TAFF_Etat";
}  // namespace TAFF

namespace TAFS {
inline constexpr char Table[] = "TAFS";
inline constexpr char NUMDEV[] = "TAFS_NUMDEV";
inline constexpr char NUMAFF[] = "TAFS_NUMAFF";
// TAFF writes the corresponding constant DatCrea, with the field TAFF_DatCrea. Code copied from
// one table to the other needs the case of the C++ name changed as well as the namespace.
inline constexpr char DATCREA[] = "TAFS_DATCREA";
}  // namespace TAFS

namespace TFAC {
inline constexpr char Table[] = "TFAC";
inline constexpr char NumAff[] = "TFAC_NumAff";
inline constexpr char NumFact[] = "TFAC_NumFact";
inline constexpr char MtHT[] = "TFAC_MtHT";
}  // namespace TFAC

namespace RImpVis {
// This is a saved query like RDOS, so it has no table description and cannot be created through
// the functions in data::tables.
inline constexpr char Query[] = "RImpVis";
}

// ---------------------------------------------------------------------------------------------
// Production database (application 3)

namespace TGAM {
inline constexpr char Table[] = "TGAM";
inline constexpr char Codart[] = "TGAM_Codart";
inline constexpr char Vargam[] = "TGAM_Vargam";
// The work table TMP_NOMENC has this field too, spelled TGAM_NumOpe. To the engine it is the same
// name, so a query over both tables must qualify it.
inline constexpr char Numope[] = "TGAM_Numope";
inline constexpr char CodSec[] = "TGAM_CodSec";
inline constexpr char Libope[] = "TGAM_Libope";
inline constexpr char TmpPrep[] = "TGAM_TmpPrep";
inline constexpr char TmpPie[] = "TGAM_TmpPie";
inline constexpr char Note[] = "TGAM_Note";
inline constexpr char CodFourn[] = "TGAM_CodFourn";
}  // namespace TGAM

namespace TSEC {
inline constexpr char Table[] = "TSEC";
inline constexpr char CODSEC[] = "TSEC_CODSEC";
inline constexpr char Libsec[] = "TSEC_Libsec";
inline constexpr char CoutHRevient[] = "TSEC_CoutHRevient";
inline constexpr char COUTHVENTE[] = "TSEC_COUTHVENTE";
}  // namespace TSEC

namespace THEU {
inline constexpr char Table[] = "THEU";
inline constexpr char NumAff[] = "THEU_NumAff";
inline constexpr char CodSec[] = "THEU_CodSec";
inline constexpr char NbrHRea[] = "THEU_NbrHRea";
}  // namespace THEU

// ---------------------------------------------------------------------------------------------
// Purchasing database (application 5)

namespace TTRF {
inline constexpr char Table[] = "TTRF";
inline constexpr char CODART[] = "TTRF_CODART";
inline constexpr char REFFOURN[] = "TTRF_REFFOURN";
inline constexpr char LIBART[] = "TTRF_LIBART";
inline constexpr char UN[] = "TTRF_UN";
inline constexpr char CODFOURN[] = "TTRF_CODFOURN";
inline constexpr char PUnit[] = "TTRF_PUnit";
inline constexpr char PrixVen[] = "TTRF_PrixVen";
inline constexpr char DatMaj[] = "TTRF_DatMaj";
inline constexpr char DELAI[] = "TTRF_DELAI";
inline constexpr char Memo[] = "TTRF_Memo";
inline constexpr char Memo2[] = "TTRF_Memo2";
inline constexpr char TauxTVA[] = "TTRF_TauxTVA";
inline constexpr char PasDeRemise[] = "TTRF_PasDeRemise";
// This is a value stored in TTRF_CODART, not a field name like the constants around it. Several
// lines can carry it, so the code alone does not identify one of them. In Jet SQL the asterisk is
// a wildcard for LIKE, so test for it with = : LIKE '*' would match the ordinary article codes as
// well.
inline constexpr char NonStockCode[] = "*";  // article code of a non-stock tariff line
}  // namespace TTRF

namespace TFOU {
inline constexpr char Table[] = "TFOU";
inline constexpr char CodFourn[] = "TFOU_CodFourn";
inline constexpr char RSfourn[] = "TFOU_RSfourn";
}  // namespace TFOU

namespace TCMD {
inline constexpr char Table[] = "TCMD";
inline constexpr char NumAff[] = "TCMD_NumAff";
inline constexpr char NumCmde[] = "TCMD_NumCmde";
}  // namespace TCMD

namespace TCMD_DETAIL {
inline constexpr char Table[] = "TCMD_DETAIL";
// This prefix begins with TCMD_, the prefix of the table above. A test for names starting with
// "TCMD_" therefore accepts the fields of both tables; the same holds for TFAM and TFAM_DETAIL.
inline constexpr char NumCmde[] = "TCMD_DETAIL_NumCmde";
inline constexpr char Qte[] = "TCMD_DETAIL_Qte";
inline constexpr char PrixUnit[] = "TCMD_DETAIL_PrixUnit";
inline constexpr char PCRemise[] = "TCMD_DETAIL_PCRemise";
inline constexpr char RefFourn[] = "TCMD_DETAIL_RefFourn";
}  // namespace TCMD_DETAIL

// ---------------------------------------------------------------------------------------------
// Stock database (application 1)

namespace TARTI {
inline constexpr char Table[] = "TARTI";
inline constexpr char CODART[] = "TARTI_CODART";
inline constexpr char LIBART[] = "TARTI_LIBART";
inline constexpr char libart2[] = "TARTI_libart2";
inline constexpr char Type[] = "TARTI_Type";
inline constexpr char Sous_Type[] = "TARTI_Sous_Type";
inline constexpr char UNST_LIB[] = "TARTI_UNST_LIB";
inline constexpr char UNACH_LIB[] = "TARTI_UNACH_LIB";
inline constexpr char FOURN[] = "TARTI_FOURN";
inline constexpr char FOURN2[] = "TARTI_FOURN2";
inline constexpr char PMP[] = "TARTI_PMP";
inline constexpr char COEFFRG[] = "TARTI_COEFFRG";
inline constexpr char COEFU1[] = "TARTI_COEFU1";
inline constexpr char COEFU2[] = "TARTI_COEFU2";
inline constexpr char PVU1[] = "TARTI_PVU1";
inline constexpr char PVU2[] = "TARTI_PVU2";
inline constexpr char PVUMIN[] = "TARTI_PVUMIN";
inline constexpr char POIDS[] = "TARTI_POIDS";
inline constexpr char QTE_LANC[] = "TARTI_QTE_LANC";
inline constexpr char QTEDISP[] = "TARTI_QTEDISP";
inline constexpr char QTERES[] = "TARTI_QTERES";
inline constexpr char CLREM[] = "TARTI_CLREM";
inline constexpr char REMPL[] = "TARTI_REMPL";
// The article table's free fields are written out one by one and stop at 4. There is no numbered
// function as in TDOS, so a loop would have to list the constants.
inline constexpr char USER1[] = "TARTI_USER1";
inline constexpr char USER2[] = "TARTI_USER2";
inline constexpr char USER3[] = "TARTI_USER3";
inline constexpr char USER4[] = "TARTI_USER4";
inline constexpr char DESCR[] = "TARTI_DESCR";
inline constexpr char INFOS[] = "TARTI_INFOS";
inline constexpr char ALLEE[] = "TARTI_ALLEE";
inline constexpr char POSTE[] = "TARTI_POSTE";
inline constexpr char Desactive[] = "TARTI_Desactive";
}  // namespace TARTI

namespace TPARA {
// TPARA belongs to the stock database and TPAR to the quote database. One letter separates them,
// so check which database is open before using either.
inline constexpr char Table[] = "TPARA";
inline constexpr char LABART1[] = "TPARA_LABART1";
inline constexpr char LABART2[] = "TPARA_LABART2";
inline constexpr char LABART3[] = "TPARA_LABART3";
inline constexpr char NBRDEC[] = "TPARA_NBRDEC";
inline constexpr char LABIMP1[] = "TPARA_LABIMP1";
inline constexpr char LABIMP2[] = "TPARA_LABIMP2";
inline constexpr char GestLots[] = "TPARA_GestLots";
inline constexpr char MultiEmpl[] = "TPARA_MultiEmpl";
}  // namespace TPARA

namespace TFAM {
inline constexpr char Table[] = "TFAM";
inline constexpr char CODE[] = "TFAM_CODE";  // the key: the family code
inline constexpr char LIB[] = "TFAM_LIB";
}  // namespace TFAM

namespace TFAM_DETAIL {
inline constexpr char Table[] = "TFAM_DETAIL";
inline constexpr char CODE[] = "TFAM_DETAIL_CODE";
inline constexpr char NUMORD[] = "TFAM_DETAIL_NUMORD";  // second key field: orders the segments
inline constexpr char TYPE[] = "TFAM_DETAIL_TYPE";
// Only the C++ name ends in an underscore. The field itself is TFAM_DETAIL_LONG, which is what
// queries and table descriptions must contain.
inline constexpr char LONG_[] = "TFAM_DETAIL_LONG";
inline constexpr char NBRDEC[] = "TFAM_DETAIL_NBRDEC";
inline constexpr char TITRE[] = "TFAM_DETAIL_TITRE";
}  // namespace TFAM_DETAIL

namespace TLIEN {
inline constexpr char Table[] = "TLIEN";
inline constexpr char PERE[] = "TLIEN_PERE";
inline constexpr char VARPERE[] = "TLIEN_VARPERE";
inline constexpr char FILS[] = "TLIEN_FILS";
inline constexpr char VARFILS[] = "TLIEN_VARFILS";
inline constexpr char NUMORD[] = "TLIEN_NUMORD";
inline constexpr char QTEUNI[] = "TLIEN_QTEUNI";
inline constexpr char DebApplic[] = "TLIEN_DebApplic";
inline constexpr char FinApplic[] = "TLIEN_FinApplic";
}  // namespace TLIEN

namespace TMVTS {
inline constexpr char Table[] = "TMVTS";
inline constexpr char IMP1[] = "TMVTS_IMP1";
inline constexpr char QTE[] = "TMVTS_QTE";
inline constexpr char PU[] = "TMVTS_PU";
inline constexpr char CODMVT[] = "TMVTS_CODMVT";
}  // namespace TMVTS

namespace TARTIS {
// This table differs from TARTI by its final S, and both have a CODART field: TARTIS_CODART here,
// TARTI_CODART there.
inline constexpr char Table[] = "TARTIS";
inline constexpr char CODART[] = "TARTIS_CODART";
inline constexpr char NUMLOT[] = "TARTIS_NUMLOT";
}  // namespace TARTIS

namespace TSite {
inline constexpr char Table[] = "TSite";
inline constexpr char CODE[] = "TSite_CODE";
inline constexpr char LIB[] = "TSite_LIB";
}  // namespace TSite

// ---------------------------------------------------------------------------------------------
// Work tables (templates TMP_* in the quote database, copies in the work database BDLOC.MDB)

inline constexpr char WorkTablePrefix[] = "TMP_";

namespace TMP_TABLEAU {
inline constexpr char Table[] = "TMP_TABLEAU";
// The fields of this table start with TMP_, the same letters as WorkTablePrefix. A test for that
// prefix picks out work tables only when it is applied to table names, not to a mixed list of
// tables and fields.
inline constexpr char NUM[] = "TMP_NUM";
inline constexpr char Numtab[] = "TMP_Numtab";
inline constexpr char Codart[] = "TMP_Codart";
inline constexpr char CodFourn[] = "TMP_CodFourn";
inline constexpr char Type[] = "TMP_Type";
inline constexpr char Niveau[] = "TMP_Niveau";
inline constexpr char Qte[] = "TMP_Qte";
inline constexpr char Unite[] = "TMP_Unite";
inline constexpr char PDR[] = "TMP_PDR";
inline constexpr char PUBRUT[] = "TMP_PUBRUT";
inline constexpr char MTBRUT[] = "TMP_MTBRUT";
inline constexpr char PCREM[] = "TMP_PCREM";
inline constexpr char PUNET[] = "TMP_PUNET";
inline constexpr char MTNET[] = "TMP_MTNET";
inline constexpr char MTREM[] = "TMP_MTREM";
inline constexpr char POIDS[] = "TMP_POIDS";
inline constexpr char TXTVA[] = "TMP_TXTVA";
inline constexpr char Libelle[] = "TMP_Libelle";
}  // namespace TMP_TABLEAU

namespace TMP_NOMENC {
inline constexpr char Table[] = "TMP_NOMENC";
inline constexpr char NumLig[] = "TMP_NumLig";
// TMP_Niveau, TMP_Codart, TMP_Type and TMP_Unite are spelled the same in TMP_TABLEAU. When both
// tables appear in one query, these four need the table name in front.
inline constexpr char Niveau[] = "TMP_Niveau";
inline constexpr char Codart[] = "TMP_Codart";
inline constexpr char Type[] = "TMP_Type";
inline constexpr char QteUni[] = "TMP_QteUni";
inline constexpr char Unite[] = "TMP_Unite";
inline constexpr char Libart[] = "TMP_Libart";
inline constexpr char PMP[] = "TMP_PMP";
inline constexpr char PVU1[] = "TMP_PVU1";
inline constexpr char PVU2[] = "TMP_PVU2";
inline constexpr char Pere[] = "TMP_Pere";
// This field and the three below keep the TGAM_ prefix although they belong to the work table. Do
// not change them to TMP_ to match their neighbours: the templates and their copies would no
// longer have the field that the code asks for.
inline constexpr char TmpPrep[] = "TGAM_TmpPrep";
inline constexpr char TmpPie[] = "TGAM_TmpPie";
inline constexpr char Note[] = "TGAM_Note";
inline constexpr char NumOpe[] = "TGAM_NumOpe";
inline constexpr char NewLig[] = "TMP_NewLig";
}  // namespace TMP_NOMENC

namespace TMP_RENTA {
inline constexpr char Table[] = "TMP_RENTA";
// The fields of this table have no prefix, so they never clash with their namesakes in TDOS and
// TDEV: SOC here stands beside TDOS_SOC, MONTANT beside TDEV_MONTANT. They do coincide with bare
// names elsewhere, such as NUMAFF with NumAff in TMP_STATAFF, which the engine treats as equal.
inline constexpr char SOC[] = "SOC";
inline constexpr char NUMDOSS[] = "NUMDOSS";
inline constexpr char NUMDEV[] = "NUMDEV";
inline constexpr char DATDEV[] = "DATDEV";
inline constexpr char DATREL[] = "DATREL";
inline constexpr char MONTANT[] = "MONTANT";
inline constexpr char CLIENT[] = "CLIENT";
inline constexpr char TYPE[] = "TYPE";
inline constexpr char CAL[] = "CAL";
inline constexpr char RESUME[] = "RESUME";
inline constexpr char USER1[] = "USER1";
inline constexpr char USER2[] = "USER2";
inline constexpr char NUMAFF[] = "NUMAFF";
inline constexpr char CM[] = "CM";
inline constexpr char DATAFF[] = "DATAFF";
}  // namespace TMP_RENTA

namespace TMP_STATAFF {
inline constexpr char Table[] = "TMP_STATAFF";
inline constexpr char NumAff[] = "NumAff";
inline constexpr char Client[] = "Client";
inline constexpr char DateAff[] = "DateAff";
inline constexpr char Qte[] = "Qte";
inline constexpr char PDRMDO[] = "PDRMDO";
inline constexpr char PDRFOU[] = "PDRFOU";
inline constexpr char PDRMAG[] = "PDRMAG";
inline constexpr char MTFACT[] = "MTFACT";
inline constexpr char Marge[] = "Marge";
}  // namespace TMP_STATAFF

// Same fields as TDOS and TDEV (data::TDOS, data::TDEV).
namespace TMP_DOS {
// As its fields have the same names as those of TDOS, an INSERT or SELECT over both tables must
// qualify them. A field added to TDOS has to be added to this template too, or the two stop
// matching.
inline constexpr char Table[] = "TMP_DOS";
}
namespace TMP_DEV {
inline constexpr char Table[] = "TMP_DEV";
}

namespace TMP_MAIL {
inline constexpr char Table[] = "TMP_MAIL";
// The prefix is TMAIL_, neither TMP_ nor the table's name, so these field names cannot be derived
// from Table.
inline constexpr char NUM[] = "TMAIL_NUM";
inline constexpr char DATE[] = "TMAIL_DATE";
inline constexpr char ADRESSE[] = "TMAIL_ADRESSE";
inline constexpr char SUJET[] = "TMAIL_SUJET";
inline constexpr char CORPS[] = "TMAIL_CORPS";
inline constexpr char NAME[] = "TMAIL_NAME";
inline constexpr char FILTER[] = "TMAIL_FILTER";
}  // namespace TMP_MAIL

namespace TMP_TRAD {
inline constexpr char Table[] = "TMP_TRAD";
// This column holds the shortened text used for the index, so a hit is only a candidate. The rows
// found must still be compared on T_VALEUR, the full text, to pick the right one.
inline constexpr char ABREGE[] = "T_ABREGE";
inline constexpr char VALEUR[] = "T_VALEUR";
// Here TRAD is a plain name for a single column, not a function as in TTRAD. The work table has
// room for one language, so the source column TTRAD::TRAD(n) must be chosen when the table is
// filled.
inline constexpr char TRAD[] = "T_TRAD";
// Filling and searching must cut the text at this same length, or the keys never meet. For
// example, "Delete the selected line" and "Delete the selected file" both shorten to "Delete the
// selected ", 20 characters with the final blank, and share one key. Texts of up to 20 characters
// are their own key. Changing the number also means changing the column's width and refilling the
// table.
inline constexpr int AbregeLength = 20;
}  // namespace TMP_TRAD

}  // namespace data
