/*
 * Describes the tables of the suite's databases as schema values and creates the database files
 * from them. The functions in the tables namespace each build one TableSchema from its fields and
 * indexes; the schema functions gather tables under a file name, and the create functions pass
 * that schema with a path to createDatabase. Some tables serve several databases through one
 * function, so a changed size or key reaches each of them at the next creation. Values are copied
 * between tables, so widths that belong together have to change together.
 */
#include "data/databases.h"

#include "data/names.h"

// Sizes the suite's files leave open are chosen here, each with a short note; a text without a
// known size gets the engine's default of 50 characters unless a use asks for more.

namespace data {
namespace tables {

namespace {
// Lets a table be declared without indexes by leaving the last argument out, which gives a table
// with neither key nor index. The lists arrive by value and are moved into the schema, so a
// temporary list is not copied again.
TableSchema table(const QString& name, QVector<FieldDef> fields, QVector<IndexDef> indexes = {})
{
    return TableSchema{name, std::move(fields), std::move(indexes)};
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Small fixed databases

TableSchema TPATH()
{
    // NumAppli is the key by itself, so the table holds at most one file name and folder for each
    // NumAppli value.
    return table(data::TPATH::Table,
                 {
                     integer16(data::TPATH::NumAppli),
                     text(data::TPATH::NOMMDB, 64),  // a file name
                     text(data::TPATH::path, 255),   // a folder, final separator included
                 },
                 {primaryKey({data::TPATH::NumAppli})});
}

// No key is declared, so the table itself does not keep the same VALEUR from standing in two rows.
TableSchema TTRAD()
{
    QVector<FieldDef> fields{text(data::TTRAD::VALEUR, 255)};
    // The numbered columns run from 1 to Languages inclusive; raising that constant widens the
    // table here without another edit. With 4 languages the table would have 1 + 4 = 5 columns.
    for (int n = 1; n <= data::TTRAD::Languages; ++n)
        fields.append(text(data::TTRAD::TRAD(n), 255));
    return table(data::TTRAD::Table, fields);
}

// Gives one shape to as many tables as the caller has names. The label is the key, so a choice
// list cannot hold the same value twice.
TableSchema choiceTable(const QString& name)
{
    // The typed value is copied into a free dossier field: 50 is the widest of them.
    return table(name, {text(data::TBUSER::Libelle, 50)}, {primaryKey({data::TBUSER::Libelle})});
}

// PROJET has an index but is not a primary key: no column is declared here as the one that
// identifies a row.
TableSchema TPROJ()
{
    return table(data::TPROJ::Table,
                 {
                     text(data::TPROJ::PROJET, 50),
                     text(data::TPROJ::PATHBASE, 255),
                     text(data::TPROJ::NOMBASE, 64),
                     text(data::TPROJ::NomTable, 64),
                     text(data::TPROJ::Nomchamp, 64),
                     text(data::TPROJ::Nomchamp2, 64),
                     text(data::TPROJ::Nomchamp3, 64),
                 },
                 {plainIndex(data::TPROJ::PROJET, {data::TPROJ::PROJET})});
}

// The index puts PROJET before VALCHAMP, so it serves a search on PROJET alone or on both columns,
// but not one on VALCHAMP alone. PROJET keeps the 50 characters it has in TPROJ, so a value that
// fits there fits here.
TableSchema TPROJ_DETAIL()
{
    return table(data::TPROJ_DETAIL::Table,
                 {
                     text(data::TPROJ_DETAIL::PROJET, 50),
                     text(data::TPROJ_DETAIL::VALCHAMP, 64),  // a record key: article code, dossier key
                     text(data::TPROJ_DETAIL::PATHDOC, 255),
                     text(data::TPROJ_DETAIL::NOMDOC, 255),
                 },
                 {plainIndex(QStringLiteral("PROJET_VALCHAMP"),
                             {data::TPROJ_DETAIL::PROJET, data::TPROJ_DETAIL::VALCHAMP})});
}

// Without a key, one NUMAPPLI can have many rows, and the table does not refuse a second row with
// the same REVISION. NUMAPPLI is a 32-bit integer as in TNUMAPPLI, where it is the key, so the two
// columns can be matched directly.
TableSchema TEVOLUTION()
{
    return table(data::TEVOLUTION::Table, {
                                              integer32(data::TEVOLUTION::NUMAPPLI),
                                              integer16(data::TEVOLUTION::REVISION),
                                              dateTime(data::TEVOLUTION::DATE),
                                              text(data::TEVOLUTION::DETAIL, 255),
                                          });
}

TableSchema TNUMAPPLI()
{
    return table(data::TNUMAPPLI::Table,
                 {integer32(data::TNUMAPPLI::NUMAPPLI), text(data::TNUMAPPLI::MODULE, 50)},
                 {primaryKey({data::TNUMAPPLI::NUMAPPLI})});
}

// The three columns together form the key: a bookmark name may come back under another caption or
// another Appli, but an exact repeat of all three is refused by the engine.
TableSchema TSIGNETS()
{
    return table(data::TSIGNETS::Table,
                 {
                     integer16(data::TSIGNETS::Appli),
                     text(data::TSIGNETS::nomdot, 255),    // a window caption
                     text(data::TSIGNETS::nomsignet, 40),  // bookmark names hold at most 40
                 },
                 {primaryKey({data::TSIGNETS::Appli, data::TSIGNETS::nomdot, data::TSIGNETS::nomsignet})});
}

// ---------------------------------------------------------------------------------------------
// Quote database

TableSchema TPAR()
{
    // The fixed columns are put in a local list first because the number of user columns depends
    // on a constant and is completed by the loop below. No key is declared for this table.
    QVector<FieldDef> fields{
        text(data::TPAR::Ver, 10),  // "major.minor", compared as text
        boolean(data::TPAR::DOCINIT),
        text(data::TPAR::LIBDEV1, 10),
        text(data::TPAR::LIBDEV2, 10),
        real(data::TPAR::COEFFDEV),
        real(data::TPAR::TxTVADef),
        text(data::TPAR::TYP_TARIF_MAT, 1),
        text(data::TPAR::TYP_TARIF_MO, 1),
        text(data::TPAR::PATH_EXCEL, 50),
        text(data::TPAR::NOMFICH_EXCEL, 15),
        boolean(data::TPAR::Word_Rapide),
    };
    // Each user field n brings a group of five columns that share its number. Two user fields
    // would give 11 fixed columns + 2 x 5 = 21 in all. The numbering starts at 1, and the groups
    // stay together in the table.
    for (int n = 1; n <= data::TPAR::UserFields; ++n) {
        fields.append(text(data::TPAR::LIBUSER(n), 15));
        fields.append(text(data::TPAR::USER_TYP(n), 1));
        fields.append(integer16(data::TPAR::USER_LNG(n)));
        fields.append(integer16(data::TPAR::USER_DEC(n)));
        // The width is the limit set for the names of choice tables, so this column follows when
        // that limit changes.
        fields.append(text(data::TPAR::USER_TAB(n), data::TBUSER::TableNameMax));
    }
    return table(data::TPAR::Table, fields);
}

// CODE is repeated as SOC in TDOS and TDEV, with the same three characters. NSEQ is the counter
// that Actu_NumDossiers raises to the highest NUMDOSS of TDOS, hence 32 bits in both tables.
// Desactive has an explicit default, so a row inserted without naming it holds False.
TableSchema TSOC()
{
    return table(data::TSOC::Table,
                 {
                     text(data::TSOC::CODE, 3),
                     text(data::TSOC::LIB, 20),
                     integer32(data::TSOC::NSEQ),
                     booleanDefault(data::TSOC::Desactive, false),
                 },
                 {primaryKey({data::TSOC::CODE})});
}

// Company and number together identify a dossier, so two companies can both have a dossier 42.
// NUMDOS is a separate counter outside that key, added after the user columns; the old quote
// schema leaves it out.
TableSchema TDOS()
{
    QVector<FieldDef> fields{
        text(data::TDOS::SOC, 3),
        integer32(data::TDOS::NUMDOSS),
        text(data::TDOS::CLIENT, 12),
        text(data::TDOS::CONTACT, 40),
        text(data::TDOS::TYPE, 3),
        text(data::TDOS::CAL, 10),
        text(data::TDOS::CM, 32),
        text(data::TDOS::RESUME, 50),
        text(data::TDOS::STYPTRAV, 3),
        text(data::TDOS::NATVEH, 25),
        text(data::TDOS::IMMAT, 12),
        text(data::TDOS::ComplIdent, 20),
    };
    // USER(1) and USER(2) get 15 characters, the width of USER1 and USER2 in TMP_RENTA, which
    // receives dossier columns. From USER(3) on the width is 50, equal to that of the vehicle
    // columns of TVEH that are copied here.
    for (int n = 1; n <= data::TDOS::UserFields; ++n)
        fields.append(text(data::TDOS::USER(n), n <= 2 ? 15 : 50));
    fields.append(autoNumber(data::TDOS::NUMDOS));
    return table(data::TDOS::Table, fields, {primaryKey({data::TDOS::SOC, data::TDOS::NUMDOSS})});
}

// NSEQ completes the dossier's key, so versions are numbered separately within each dossier. It
// has to stay last in the key: abandonReminder looks for a dossier's last version on this primary
// key, where the versions of one dossier lie side by side in rising order.
TableSchema TDEV()
{
    return table(data::TDEV::Table,
                 {
                     text(data::TDEV::SOC, 3),
                     integer32(data::TDEV::NUMDOSS),
                     integer16(data::TDEV::NSEQ),
                     dateTime(data::TDEV::DATE),
                     dateTime(data::TDEV::DATREL),
                     real(data::TDEV::MONTANT),
                     real(data::TDEV::TEMPS),
                     real(data::TDEV::TXTVA),
                     text(data::TDEV::TARMAT, 1),
                     text(data::TDEV::TARMO, 1),
                     memo(data::TDEV::NOTE),
                 },
                 {primaryKey({data::TDEV::SOC, data::TDEV::NUMDOSS, data::TDEV::NSEQ})});
}

// The columns are assembled in three steps, the fixed ones, the flags and then TitreCorps, which
// gives 5 + 19 + 1 = 25 columns.
TableSchema TTYP()
{
    QVector<FieldDef> fields{
        text(data::TTYP::CODE, 3),
        text(data::TTYP::LIB, 30),
        boolean(data::TTYP::Desactive),
        text(data::TTYP::TARMAT, 1),
        text(data::TTYP::TARMO, 1),
    };
    // Each name in the list becomes one boolean column, in the order written. A new flag only has
    // to be added to the list; no default is set for these columns here, unlike Desactive in TSOC.
    for (const char* flag :
         {data::TTYP::DART1A, data::TTYP::DART2A, data::TTYP::DART1F, data::TTYP::DART2F, data::TTYP::DTRF1,
          data::TTYP::DTRF2, data::TTYP::MaskET1, data::TTYP::MaskET2, data::TTYP::DART1A_HT,
          data::TTYP::DART2A_HT, data::TTYP::DART1F_HT, data::TTYP::DART2F_HT, data::TTYP::DTRF1_HT,
          data::TTYP::DTRF2_HT, data::TTYP::MaskHT1, data::TTYP::MaskHT2, data::TTYP::LibEnTitre,
          data::TTYP::TitreEnGras, data::TTYP::TitreSouligne})
        fields.append(boolean(QString::fromLatin1(flag)));
    fields.append(text(data::TTYP::TitreCorps, 3));
    return table(data::TTYP::Table, fields, {primaryKey({data::TTYP::CODE})});
}

// LIB is a memo, so its length is not bound by a text size, while CODE, the key, is held to 10
// characters.
TableSchema TPRO()
{
    return table(data::TPRO::Table,
                 {text(data::TPRO::CODE, 10), memo(data::TPRO::LIB), real(data::TPRO::PU)},
                 {primaryKey({data::TPRO::CODE})});
}

// No key is declared, so one NomMacro can have several rows, for instance one for a given window
// and another with "*".
TableSchema TMACRO()
{
    return table(data::TMACRO::Table, {
                                          text(data::TMACRO::NomMacro, 50),
                                          text(data::TMACRO::Form, 50),  // a window name or "*"
                                          text(data::TMACRO::Detail, 255),
                                      });
}

// The key joins PROFIL and MDP, so one PROFIL may have several rows as long as their MDP values
// differ. A search on PROFIL alone can therefore return more than one row.
TableSchema TZPR()
{
    return table(data::TZPR::Table,
                 {
                     text(data::TZPR::PROFIL, 20),
                     text(data::TZPR::MDP, 255),  // a salted digest, or an older packed number
                     text(data::TZPR::NOTE, 50),
                 },
                 {primaryKey({data::TZPR::PROFIL, data::TZPR::MDP})});
}

// PROFIL keeps the 20 characters it has in TZPR, here and in TZCH, so a value that fits one of the
// three tables fits the others. Widening it means changing all three.
TableSchema TZMN()
{
    return table(data::TZMN::Table, {
                                        text(data::TZMN::PROFIL, 20),
                                        text(data::TZMN::NOM, 50),  // a menu control name
                                        integer16(data::TZMN::ACCES),
                                    });
}

// The table has no key and does not refuse two rows for the same PROFIL, FRMNOM and CHPNOM; code
// that reads it cannot count on finding a single ACCES value.
TableSchema TZCH()
{
    return table(data::TZCH::Table, {
                                        text(data::TZCH::PROFIL, 20),
                                        text(data::TZCH::FRMNOM, 50),
                                        text(data::TZCH::CHPNOM, 50),
                                        text(data::TZCH::CHPTAG, 30),
                                        integer16(data::TZCH::ACCES),
                                    });
}

// The labels are copied into the dossier's operation (50) and vehicle make (25).
TableSchema TBUSER_LIBOPE()
{
    // Unlike in the tables made by choiceTable, the label is not a key here, so neither Ordre nor
    // Libelle is kept from repeating.
    return table(data::TBUSER_LIBOPE::Table,
                 {integer16(data::TBUSER::Ordre), text(data::TBUSER::Libelle, 50)});
}

TableSchema TBUSER_NATVEH()
{
    return table(data::TBUSER_NATVEH::Table,
                 {integer16(data::TBUSER::Ordre), text(data::TBUSER::Libelle, 25)});
}

// ---------------------------------------------------------------------------------------------
// Commercial database

TableSchema TCLI()
{
    // The 12 characters of CODE are repeated by CLIENT in TDOS and TMP_RENTA, CodCli in
    // TCLI_CONTACT and TVIS, and CODCLI in TVEH; a wider code means widening those columns too.
    // The quote database also takes this table, so a customer has the same columns in both files.
    return table(data::TCLI::Table,
                 {
                     text(data::TCLI::CODE, 12),
                     text(data::TCLI::RS, 32),
                     text(data::TCLI::ADR1, 32),
                     text(data::TCLI::ADR2, 32),
                     text(data::TCLI::ADR3, 32),
                     text(data::TCLI::CODP, 5),
                     text(data::TCLI::VILLE, 26),
                     text(data::TCLI::Pays, 3),
                     text(data::TCLI::TEL1, 20),
                     text(data::TCLI::FAX1, 20),
                     text(data::TCLI::EMAIL, 60),
                     text(data::TCLI::Notes1, 80),
                     text(data::TCLI::Notes2, 80),  // as the first comment line
                     text(data::TCLI::Notes3, 80),
                     real(data::TCLI::PCRemise),
                     text(data::TCLI::Categ, 3),
                     text(data::TCLI::CondPaie, 3),  // a TCDP_CODE
                     text(data::TCLI::ModPaie, 3),   // a payment-mode code ("CHQ")
                     boolean(data::TCLI::Valide),
                     memo(data::TCLI::MEMO),
                     text(data::TCLI::CONTACT1, 40),
                     text(data::TCLI::FONCT1, 20),
                     text(data::TCLI::Portab1, 20),
                     text(data::TCLI::EMail1, 60),
                     text(data::TCLI::TEL, 20),  // sizes of the card's telephone and fax boxes
                     text(data::TCLI::FAX, 20),
                     text(data::TCLI::USER1, 30),
                     text(data::TCLI::USER2, 30),
                     text(data::TCLI::TVAIntra, 20),
                     real(data::TCLI::TauxMDO),
                     text(data::TCLI::Fiabilite, 10),
                 },
                 {primaryKey({data::TCLI::CODE})});
}

// Num counts the contacts within one customer, so contact 1 can exist for every customer. The name
// is not part of the key and can repeat. Nom has the 40 characters of CONTACT in TDOS, so a
// dossier's contact name and the name contactOfDossier compares it with have the same limit.
TableSchema TCLI_CONTACT()
{
    return table(data::TCLI_CONTACT::Table,
                 {
                     text(data::TCLI_CONTACT::CodCli, 12),
                     integer16(data::TCLI_CONTACT::Num),
                     text(data::TCLI_CONTACT::Nom, 40),
                     text(data::TCLI_CONTACT::Fonct, 20),
                     text(data::TCLI_CONTACT::Tel, 20),
                     text(data::TCLI_CONTACT::Fax, 20),
                     text(data::TCLI_CONTACT::Portab, 20),
                     text(data::TCLI_CONTACT::mail, 60),
                 },
                 {primaryKey({data::TCLI_CONTACT::CodCli, data::TCLI_CONTACT::Num})});
}

// CODE has the same three characters as Categ in TCLI and CATEG in TREMI, and the three widths
// have to move together.
TableSchema TCAT()
{
    return table(data::TCAT::Table, {text(data::TCAT::CODE, 3), text(data::TCAT::LIBELLE, 20)},
                 {primaryKey({data::TCAT::CODE})});
}

// A customer's CondPaie refers to this key, so both stay at three characters. Like TCAT, this
// table goes into the quote database as well as the commercial one.
TableSchema TCDP()
{
    return table(data::TCDP::Table, {text(data::TCDP::CODE, 3), text(data::TCDP::libelle, 50)},
                 {primaryKey({data::TCDP::CODE})});
}

TableSchema TPAYS()
{
    return table(data::TPAYS::Table, {text(data::TPAYS::CODE, 3), text(data::TPAYS::LIBELLE, 30)},
                 {primaryKey({data::TPAYS::CODE})});
}

// The counter is the key, so a customer can have any number of visits, even several planned for
// one day. No constraint here ties CodCli to TCLI, so a visit can remain after its customer is
// gone, a case the visits list allows for.
TableSchema TVIS()
{
    return table(data::TVIS::Table,
                 {
                     autoNumber(data::TVIS::NumLig),
                     text(data::TVIS::CodCli, 12),
                     dateTime(data::TVIS::DatePrev),
                     text(data::TVIS::Resume, 60),
                     dateTime(data::TVIS::DateRea),
                     text(data::TVIS::Cal, 20),
                     text(data::TVIS::Contact, 60),
                     memo(data::TVIS::Detail),
                 },
                 {primaryKey({data::TVIS::NumLig})});
}

// CODE has the 10 characters of CAL in TDOS and TMP_RENTA, whereas Cal in TVIS has 20, so a value
// read from a visit may be longer than this key allows.
TableSchema TCAL()
{
    return table(data::TCAL::Table,
                 {
                     text(data::TCAL::CODE, 10),
                     text(data::TCAL::NOM, 40),
                     text(data::TCAL::TEL, 20),
                     text(data::TCAL::MAIL, 60),
                 },
                 {primaryKey({data::TCAL::CODE})});
}

// An article has one row per quantity band, told apart by the band's upper bound. With bounds 10
// and 50 it has two rows, and a quantity of 12 belongs to the second. Read on the key, the bands
// of an article come in rising order, so the first bound not below the quantity is the one wanted.
TableSchema TPRIX()
{
    return table(data::TPRIX::Table,
                 {
                     text(data::TPRIX::CODART, 20),
                     real(data::TPRIX::MAXTRANCHE),  // upper quantity of the band
                     real(data::TPRIX::PUV1),
                     real(data::TPRIX::PUV2),
                 },
                 {primaryKey({data::TPRIX::CODART, data::TPRIX::MAXTRANCHE})});
}

// There is one row per pair of CATEG and CLREM. CLREM is the class an article carries in TARTI,
// with the same three characters in both tables.
TableSchema TREMI()
{
    return table(data::TREMI::Table,
                 {
                     text(data::TREMI::CATEG, 3),
                     text(data::TREMI::CLREM, 3),
                     real(data::TREMI::PC1),
                     real(data::TREMI::PC2),
                 },
                 {primaryKey({data::TREMI::CATEG, data::TREMI::CLREM})});
}

// Neither key nor index is declared, so the table accepts two rows with the same IMMAT. The widths
// of IMMAT and ComplIdent are those of the same columns in TDOS.
TableSchema TVEH()
{
    QVector<FieldDef> fields{
        text(data::TVEH::IMMAT, 12),
        text(data::TVEH::ComplIdent, 20),
        text(data::TVEH::MARQUE, 25),
        text(data::TVEH::CODCLI, 12),
    };
    // The upper limit is the dossier's own count, so a user field added to TDOS also appears here
    // under the same number. For fields 3 to 15 the loop adds 13 columns, making 17 with the four
    // fixed ones.
    for (int n = data::TVEH::FirstUserField; n <= data::TDOS::UserFields; ++n)
        fields.append(text(data::TVEH::USER(n), 50));  // copied into TDOS_USER3..15 (50)
    return table(data::TVEH::Table, fields);
}

// The job number is the key and the quote number is not, so several jobs can come from one quote;
// JobIndex then returns the first in reading order. A dossier key takes up to 3 + 5 = 8 characters
// of NUMDEV, which leaves 12 for whatever follows it.
TableSchema TAFF()
{
    return table(data::TAFF::Table,
                 {
                     text(data::TAFF::NUMDEV, 20),  // begins with a dossier key (up to 8)
                     text(data::TAFF::NUMAFF, 10),
                     text(data::TAFF::NomClient, 32),
                     dateTime(data::TAFF::DatCrea),
                     real(data::TAFF::QTE),
                     dateTime(data::TAFF::DatMaj),
                     text(data::TAFF::TYPTRAV, 3),
                     text(data::TAFF::Etat, 1),
                 },
                 {primaryKey({data::TAFF::NUMAFF})});
}

// These three columns are the kinds of field JobIndex::load asks for: quote number, job number and
// creation date. Their types and widths match those of TAFF, so a job of either table fits NUMAFF
// and DATAFF in TMP_RENTA.
TableSchema TAFS()
{
    return table(data::TAFS::Table,
                 {
                     text(data::TAFS::NUMDEV, 20),
                     text(data::TAFS::NUMAFF, 10),
                     dateTime(data::TAFS::DATCREA),
                 },
                 {primaryKey({data::TAFS::NUMAFF})});
}

// NumFact is the key, so one NumAff can appear on several rows; a total per NumAff has to add up
// their MtHT.
TableSchema TFAC()
{
    return table(data::TFAC::Table,
                 {
                     text(data::TFAC::NumAff, 10),
                     text(data::TFAC::NumFact, 10),
                     real(data::TFAC::MtHT),
                 },
                 {primaryKey({data::TFAC::NumFact})});
}

// ---------------------------------------------------------------------------------------------
// Production database

TableSchema TGAM()
{
    // Numope is numbered within an article and its Vargam, so the same number can return under
    // another variant. The order of the key columns lets the operations of one article and variant
    // be read in rising Numope without a separate sort.
    return table(data::TGAM::Table,
                 {
                     text(data::TGAM::Codart, 20),
                     text(data::TGAM::Vargam, 2),
                     integer16(data::TGAM::Numope),
                     text(data::TGAM::CodSec, 5),
                     text(data::TGAM::Libope, 50),
                     real(data::TGAM::TmpPrep),
                     real(data::TGAM::TmpPie),
                     text(data::TGAM::Note, 60),
                     text(data::TGAM::CodFourn, 12),  // a subcontractor (TFOU_CodFourn)
                 },
                 {primaryKey({data::TGAM::Codart, data::TGAM::Vargam, data::TGAM::Numope})});
}

// CODSEC has five characters, as CodSec has in TGAM and THEU; a longer code would have to be
// allowed in all three tables.
TableSchema TSEC()
{
    return table(data::TSEC::Table,
                 {
                     text(data::TSEC::CODSEC, 5),  // shown after "MO*" in a labour line's code
                     text(data::TSEC::Libsec, 30),
                     real(data::TSEC::CoutHRevient),
                     real(data::TSEC::COUTHVENTE),
                 },
                 {primaryKey({data::TSEC::CODSEC})});
}

// Without a key, the same NumAff and CodSec can appear on many rows. NbrHRea has to be converted
// to a number before it is added or compared: as text, "10" comes before "9".
TableSchema THEU()
{
    return table(data::THEU::Table, {
                                        text(data::THEU::NumAff, 10),
                                        text(data::THEU::CodSec, 5),
                                        text(data::THEU::NbrHRea, 10),  // hours kept as text
                                    });
}

// ---------------------------------------------------------------------------------------------
// Purchasing database

TableSchema TTRF()
{
    // Neither key nor index is declared, so the same CODART and CODFOURN can appear on several
    // rows, and a reader cannot assume a single price for the pair. CODFOURN keeps the 12
    // characters of the key of TFOU.
    return table(data::TTRF::Table, {
                                        text(data::TTRF::CODART, 20),
                                        text(data::TTRF::REFFOURN, 20),
                                        text(data::TTRF::LIBART, 50),
                                        text(data::TTRF::UN, 3),
                                        text(data::TTRF::CODFOURN, 12),
                                        real(data::TTRF::PUnit),
                                        real(data::TTRF::PrixVen),
                                        dateTime(data::TTRF::DatMaj),
                                        text(data::TTRF::DELAI, 20),  // a delivery delay as typed
                                        memo(data::TTRF::Memo),
                                        memo(data::TTRF::Memo2),
                                        real(data::TTRF::TauxTVA),
                                        boolean(data::TTRF::PasDeRemise),
                                    });
}

// The 12 characters of CodFourn are repeated in TGAM, TTRF and TMP_TABLEAU, and by FOURN and
// FOURN2 in TARTI, so the width cannot be changed here alone.
TableSchema TFOU()
{
    return table(data::TFOU::Table, {text(data::TFOU::CodFourn, 12), text(data::TFOU::RSfourn, 32)},
                 {primaryKey({data::TFOU::CodFourn})});
}

// NumCmde identifies the row, so one NumAff can have several orders.
TableSchema TCMD()
{
    return table(data::TCMD::Table, {text(data::TCMD::NumAff, 10), text(data::TCMD::NumCmde, 10)},
                 {primaryKey({data::TCMD::NumCmde})});
}

// The lines have no NumAff of their own: going from a job to its order lines passes through
// NumCmde in TCMD. There is no key, so two identical lines of one order are both kept.
TableSchema TCMD_DETAIL()
{
    return table(data::TCMD_DETAIL::Table, {
                                               text(data::TCMD_DETAIL::NumCmde, 10),
                                               real(data::TCMD_DETAIL::Qte),
                                               real(data::TCMD_DETAIL::PrixUnit),
                                               real(data::TCMD_DETAIL::PCRemise),
                                               text(data::TCMD_DETAIL::RefFourn, 20),
                                           });
}

// ---------------------------------------------------------------------------------------------
// Stock database

TableSchema TARTI()
{
    // The 20 characters of CODART are repeated in TPRIX, TGAM, TTRF, TARTIS and TMP_NOMENC, and by
    // PERE and FILS in TLIEN. USER4 is a number while USER1 to USER3 are text, so code that goes
    // through the four cannot treat them alike.
    return table(data::TARTI::Table,
                 {
                     text(data::TARTI::CODART, 20),
                     text(data::TARTI::LIBART, 50),
                     text(data::TARTI::libart2, 50),
                     text(data::TARTI::Type, 1),
                     text(data::TARTI::Sous_Type, 3),
                     text(data::TARTI::UNST_LIB, 3),
                     text(data::TARTI::UNACH_LIB, 3),
                     text(data::TARTI::FOURN, 12),
                     text(data::TARTI::FOURN2, 12),
                     real(data::TARTI::PMP),
                     real(data::TARTI::COEFFRG),
                     real(data::TARTI::COEFU1),
                     real(data::TARTI::COEFU2),
                     real(data::TARTI::PVU1),
                     real(data::TARTI::PVU2),
                     real(data::TARTI::PVUMIN),
                     real(data::TARTI::POIDS),
                     real(data::TARTI::QTE_LANC),
                     real(data::TARTI::QTEDISP),
                     real(data::TARTI::QTERES),
                     text(data::TARTI::CLREM, 3),  // a discount class of TREMI
                     text(data::TARTI::REMPL, 20),
                     text(data::TARTI::USER1, 30),
                     text(data::TARTI::USER2, 30),
                     text(data::TARTI::USER3, 30),
                     real(data::TARTI::USER4),
                     memo(data::TARTI::DESCR),
                     memo(data::TARTI::INFOS),
                     text(data::TARTI::ALLEE, 10),
                     text(data::TARTI::POSTE, 10),
                     boolean(data::TARTI::Desactive),
                 },
                 {primaryKey({data::TARTI::CODART})});
}

// No key is declared, as in TPAR, so the table itself does not limit how many rows it holds.
TableSchema TPARA()
{
    return table(data::TPARA::Table, {
                                         text(data::TPARA::LABART1, 20),
                                         text(data::TPARA::LABART2, 20),
                                         text(data::TPARA::LABART3, 20),
                                         integer16(data::TPARA::NBRDEC),
                                         text(data::TPARA::LABIMP1, 20),
                                         text(data::TPARA::LABIMP2, 20),
                                         boolean(data::TPARA::GestLots),
                                         boolean(data::TPARA::MultiEmpl),
                                     });
}

TableSchema TFAM()
{
    return table(data::TFAM::Table, {text(data::TFAM::CODE, 20), text(data::TFAM::LIB, 50)},
                 {primaryKey({data::TFAM::CODE})});
}

// NUMORD is numbered within each CODE, whose 20 characters are those of the key of TFAM. Read on
// the key, the rows of one CODE come in NUMORD order.
TableSchema TFAM_DETAIL()
{
    return table(data::TFAM_DETAIL::Table,
                 {
                     text(data::TFAM_DETAIL::CODE, 20),
                     integer16(data::TFAM_DETAIL::NUMORD),
                     text(data::TFAM_DETAIL::TYPE, 1),
                     integer16(data::TFAM_DETAIL::LONG_),
                     integer16(data::TFAM_DETAIL::NBRDEC),
                     text(data::TFAM_DETAIL::TITRE, 30),
                 },
                 {primaryKey({data::TFAM_DETAIL::CODE, data::TFAM_DETAIL::NUMORD})});
}

// The key names both ends of the link with their variants, so a PERE holds a given FILS once per
// pair of variants. NUMORD and the two dates are outside it: the same link cannot be entered again
// just for another period. PERE leads the key, which therefore serves a search from PERE down, not
// one on FILS alone.
TableSchema TLIEN()
{
    return table(data::TLIEN::Table,
                 {
                     text(data::TLIEN::PERE, 20),
                     text(data::TLIEN::VARPERE, 2),
                     text(data::TLIEN::FILS, 20),
                     text(data::TLIEN::VARFILS, 2),
                     integer16(data::TLIEN::NUMORD),
                     real(data::TLIEN::QTEUNI),
                     dateTime(data::TLIEN::DebApplic),
                     dateTime(data::TLIEN::FinApplic),
                 },
                 {primaryKey({data::TLIEN::PERE, data::TLIEN::VARPERE, data::TLIEN::FILS, data::TLIEN::VARFILS})});
}

// Repeated rows for one job are accepted since there is no key. IMP1 has the 10 characters of
// NUMAFF in TAFF, so a job number fits whole.
TableSchema TMVTS()
{
    return table(data::TMVTS::Table, {
                                         text(data::TMVTS::IMP1, 10),  // a job number
                                         real(data::TMVTS::QTE),
                                         real(data::TMVTS::PU),
                                         text(data::TMVTS::CODMVT, 1),
                                     });
}

// CODART leads the key, which keeps the lots of an article together; the same NUMLOT may be used
// again under another article.
TableSchema TARTIS()
{
    return table(data::TARTIS::Table, {text(data::TARTIS::CODART, 20), text(data::TARTIS::NUMLOT, 20)},
                 {primaryKey({data::TARTIS::CODART, data::TARTIS::NUMLOT})});
}

TableSchema TSite()
{
    return table(data::TSite::Table, {text(data::TSite::CODE, 3), text(data::TSite::LIB, 30)},
                 {primaryKey({data::TSite::CODE})});
}

// ---------------------------------------------------------------------------------------------
// Work tables: no key and no index (the copies carry none), except the line table: its counter
// keeps the insertion order every reader sorts on, and a counter is the row id, hence the key.

TableSchema TMP_TABLEAU()
{
    // Several widths exceed those of the article table: Codart has 50 characters against 20, Type
    // 3 against 1, and Unite 10 against 3. PCREM is the only single-precision column, so comparing
    // it with a double needs a tolerance: 0.1 kept in 32 bits is not equal to the double 0.1.
    return table(data::TMP_TABLEAU::Table, {
                                               autoNumber(data::TMP_TABLEAU::NUM),
                                               integer16(data::TMP_TABLEAU::Numtab),
                                               text(data::TMP_TABLEAU::Codart, 50),
                                               text(data::TMP_TABLEAU::CodFourn, 12),
                                               text(data::TMP_TABLEAU::Type, 3),
                                               integer16(data::TMP_TABLEAU::Niveau),
                                               real(data::TMP_TABLEAU::Qte),
                                               text(data::TMP_TABLEAU::Unite, 10),
                                               real(data::TMP_TABLEAU::PDR),
                                               real(data::TMP_TABLEAU::PUBRUT),
                                               real(data::TMP_TABLEAU::MTBRUT),
                                               real32(data::TMP_TABLEAU::PCREM),
                                               real(data::TMP_TABLEAU::PUNET),
                                               real(data::TMP_TABLEAU::MTNET),
                                               real(data::TMP_TABLEAU::MTREM),
                                               real(data::TMP_TABLEAU::POIDS),
                                               text(data::TMP_TABLEAU::TXTVA, 10),
                                               text(data::TMP_TABLEAU::Libelle, 255),
                                           },
                 {primaryKey({data::TMP_TABLEAU::NUM})});
}

// NumLig is an ordinary integer, unlike the counter of TMP_TABLEAU, so the code that fills the
// table has to number the rows itself. Codart and Libart have the widths of TARTI, and Note that
// of TGAM.
TableSchema TMP_NOMENC()
{
    return table(data::TMP_NOMENC::Table, {
                                              integer32(data::TMP_NOMENC::NumLig),
                                              integer16(data::TMP_NOMENC::Niveau),
                                              text(data::TMP_NOMENC::Codart, 20),
                                              text(data::TMP_NOMENC::Type, 1),
                                              real(data::TMP_NOMENC::QteUni),
                                              text(data::TMP_NOMENC::Unite, 3),
                                              text(data::TMP_NOMENC::Libart, 50),
                                              real(data::TMP_NOMENC::PMP),
                                              real(data::TMP_NOMENC::PVU1),
                                              real(data::TMP_NOMENC::PVU2),
                                              text(data::TMP_NOMENC::Pere, 20),
                                              real(data::TMP_NOMENC::TmpPrep),
                                              real(data::TMP_NOMENC::TmpPie),
                                              text(data::TMP_NOMENC::Note, 60),
                                              integer16(data::TMP_NOMENC::NumOpe),
                                              boolean(data::TMP_NOMENC::NewLig),
                                          });
}

// The table is filled in two passes: fillIssuedQuotes writes one row per dossier, then markJobs
// adds the job found for it, so the second has to run after the first. The columns repeat the
// types and widths of TDEV and TDOS, and NUMAFF those of the job tables, so values copied from
// them fit.
TableSchema TMP_RENTA()
{
    return table(data::TMP_RENTA::Table, {
                                             text(data::TMP_RENTA::SOC, 3),
                                             integer32(data::TMP_RENTA::NUMDOSS),
                                             integer16(data::TMP_RENTA::NUMDEV),
                                             dateTime(data::TMP_RENTA::DATDEV),
                                             dateTime(data::TMP_RENTA::DATREL),
                                             real(data::TMP_RENTA::MONTANT),
                                             text(data::TMP_RENTA::CLIENT, 12),
                                             text(data::TMP_RENTA::TYPE, 3),
                                             text(data::TMP_RENTA::CAL, 10),
                                             text(data::TMP_RENTA::RESUME, 50),
                                             text(data::TMP_RENTA::USER1, 15),
                                             text(data::TMP_RENTA::USER2, 15),
                                             text(data::TMP_RENTA::NUMAFF, 10),
                                             text(data::TMP_RENTA::CM, 32),
                                             dateTime(data::TMP_RENTA::DATAFF),
                                         });
}

// Client has 32 characters, the width of NomClient in TAFF, not the 12 of a customer code.
TableSchema TMP_STATAFF()
{
    return table(data::TMP_STATAFF::Table, {
                                               text(data::TMP_STATAFF::NumAff, 10),
                                               text(data::TMP_STATAFF::Client, 32),
                                               dateTime(data::TMP_STATAFF::DateAff),
                                               real(data::TMP_STATAFF::Qte),
                                               real(data::TMP_STATAFF::PDRMDO),
                                               real(data::TMP_STATAFF::PDRFOU),
                                               real(data::TMP_STATAFF::PDRMAG),
                                               real(data::TMP_STATAFF::MTFACT),
                                               real(data::TMP_STATAFF::Marge),
                                           });
}

namespace {
// A make-table copy keeps the fields but turns a counter into a plain Long: the dossier being
// duplicated must not carry its counter into the target table.
TableSchema madeTableCopy(const TableSchema& source, const QString& name)
{
    // The changes are made on a copy, so the permanent table keeps its name, key and counter.
    TableSchema copy = source.renamed(name).withoutIndexes();
    // The loop takes each field by reference, otherwise the change would be lost with the loop
    // variable. For TDOS it turns NUMDOS into a column that accepts a given value; TDEV has no
    // counter and comes through with its fields unchanged.
    for (FieldDef& f : copy.fields)
        f.autoNumber = false;
    return copy;
}
}  // namespace

// The copy is derived from TDOS() at each call, so a column added to the dossier table appears
// here too; TMP_DEV follows TDEV in the same way.
TableSchema TMP_DOS() { return madeTableCopy(TDOS(), data::TMP_DOS::Table); }
TableSchema TMP_DEV() { return madeTableCopy(TDEV(), data::TMP_DEV::Table); }

TableSchema TMP_MAIL()
{
    // A size of 0 asks for a memo, as for CORPS, and a positive size for a text of that length.
    // Both kinds accept zero-length text, so a mail that lacks one of these parts can still be
    // stored.
    auto openText = [](const char* name, int size) {
        FieldDef f = size > 0 ? text(name, size) : memo(name);
        f.allowZeroLength = true;
        f.defaultValue = QStringLiteral("");
        return f;
    };
    // An unsigned 32-bit number goes up to 4294967295, beyond the 2147483647 of a signed 32-bit
    // column, so integer32 could not hold the upper half. A double represents every whole number
    // of that range exactly.
    return table(data::TMP_MAIL::Table, {
                                            real(data::TMP_MAIL::NUM),  // an IMAP UID: 32-bit unsigned
                                            dateTime(data::TMP_MAIL::DATE),
                                            openText(data::TMP_MAIL::ADRESSE, 255),
                                            openText(data::TMP_MAIL::SUJET, 255),
                                            openText(data::TMP_MAIL::CORPS, 0),
                                            openText(data::TMP_MAIL::NAME, 255),
                                            openText(data::TMP_MAIL::FILTER, 255),
                                        });
}

// The schema carries no index: NTX_ABREGE() describes it separately, so a table created from this
// schema alone has none on ABREGE. VALEUR and TRAD have the 255 characters of the columns of
// TTRAD.
TableSchema TMP_TRAD()
{
    return table(data::TMP_TRAD::Table, {
                                            text(data::TMP_TRAD::ABREGE, data::TMP_TRAD::AbregeLength),
                                            text(data::TMP_TRAD::VALEUR, 255),
                                            text(data::TMP_TRAD::TRAD, 255),
                                        });
}

// Only describes the index; it still has to be created on the table. It sits on ABREGE, the
// shorter column, not on the full VALEUR.
IndexDef NTX_ABREGE()
{
    return plainIndex(data::NTX_ABREGE, {data::TMP_TRAD::ABREGE});
}

}  // namespace tables

// ---------------------------------------------------------------------------------------------

QVector<TableSchema> workTableTemplates()
{
    // This list goes into both the quote database and the work database, so a table added here
    // appears in both. It also reaches the old quote database unless oldQuoteSchema skips it by
    // name.
    return {tables::TMP_TABLEAU(), tables::TMP_NOMENC(), tables::TMP_RENTA(), tables::TMP_STATAFF(), tables::TMP_TRAD(),
            tables::TMP_MAIL(),    tables::TMP_DOS(),    tables::TMP_DEV()};
}

DatabaseSchema pathSchema() { return {files::PathDatabase, {tables::TPATH()}}; }
DatabaseSchema translationSchema() { return {files::TranslationDatabase, {tables::TTRAD()}}; }

// The tables depend on the caller, one per name in the order given. An empty list gives a schema
// without tables, and a repeated name would put the same table in it twice, so the names have to
// be distinct.
DatabaseSchema choiceSchema(const QStringList& choiceTables)
{
    DatabaseSchema schema{files::ChoiceDatabase, {}};
    for (const QString& name : choiceTables)
        schema.tables.append(tables::choiceTable(name));
    return schema;
}

DatabaseSchema documentLinkSchema()
{
    return {files::DocumentLinkDatabase, {tables::TPROJ(), tables::TPROJ_DETAIL()}};
}

// The two tables belong together: NUMAPPLI is the key of TNUMAPPLI and repeats on the rows of
// TEVOLUTION.
DatabaseSchema evolutionSchema()
{
    return {files::EvolutionDatabase, {tables::TEVOLUTION(), tables::TNUMAPPLI()}};
}

DatabaseSchema bookmarkLogSchema() { return {files::BookmarkLogDatabase, {tables::TSIGNETS()}}; }

DatabaseSchema quoteSchema()
{
    DatabaseSchema schema{files::QuoteDatabase,
                          {tables::TPAR(), tables::TSOC(), tables::TDOS(), tables::TDEV(), tables::TTYP(), tables::TPRO(), tables::TMACRO(), tables::TZPR(), tables::TZMN(),
                           tables::TZCH(), tables::TBUSER_LIBOPE(), tables::TBUSER_NATVEH(),
                           // customers for a suite without commercial database
                           tables::TCLI(), tables::TCLI_CONTACT(), tables::TCAT(), tables::TCDP()}};
    // The work tables come after the permanent ones and are ordinary entries of the list from here
    // on; oldQuoteSchema recognises them by name only.
    schema.tables += workTableTemplates();
    return schema;
}

// The older layout is obtained by taking tables and columns away from quoteSchema(), so whatever
// is added there also shows up here unless it is excluded below. Widths, keys and the order of
// what remains are the same in both.
DatabaseSchema oldQuoteSchema()
{
    DatabaseSchema schema = quoteSchema();
    QVector<TableSchema> kept;
    // The loop variable is a copy, so its fields can be replaced without altering the list being
    // read.
    for (TableSchema t : schema.tables) {
        // These tables are left out whole. TMP_DOS has a NUMDOS column as well, but it goes with
        // its table, so the column test below only has to deal with TDOS.
        if (t.name == QLatin1String(TMP_MAIL::Table) || t.name == QLatin1String(TMP_DOS::Table) ||
            t.name == QLatin1String(TMP_DEV::Table))
            continue;
        QVector<FieldDef> fields;
        // A column is dropped only when both its table and its own name match, so a column of that
        // name in another table would stay. Of the four columns of TSOC, for example, CODE, LIB
        // and NSEQ remain.
        for (const FieldDef& f : t.fields)
            if (!(t.name == QLatin1String(TSOC::Table) && f.name == QLatin1String(TSOC::Desactive)) &&
                !(t.name == QLatin1String(TDOS::Table) && f.name == QLatin1String(TDOS::NUMDOS)))
                fields.append(f);
        // Only the fields are replaced and the indexes are kept as they are. This works because
        // neither dropped column is part of a key: TSOC is keyed on CODE, and TDOS on SOC and
        // NUMDOSS. Excluding a key column above would leave an index on a column that no longer
        // exists.
        t.fields = fields;
        kept.append(t);
    }
    schema.tables = kept;
    return schema;
}

// The first four tables come from the same functions as in quoteSchema(), so code that reads
// customers, contacts, TCAT or TCDP meets the same columns in either database.
DatabaseSchema commercialSchema()
{
    return {files::CommercialDatabase,
            {tables::TCLI(), tables::TCLI_CONTACT(), tables::TCAT(), tables::TCDP(), tables::TPAYS(), tables::TVIS(), tables::TCAL(), tables::TPRIX(), tables::TREMI(), tables::TVEH(),
             tables::TAFF(), tables::TAFS(), tables::TFAC()}};
}

DatabaseSchema productionSchema()
{
    return {files::ProductionDatabase, {tables::TGAM(), tables::TSEC(), tables::THEU()}};
}

DatabaseSchema purchasingSchema()
{
    return {files::PurchasingDatabase, {tables::TTRF(), tables::TFOU(), tables::TCMD(), tables::TCMD_DETAIL()}};
}

DatabaseSchema stockSchema()
{
    return {files::StockDatabase, {tables::TARTI(), tables::TPARA(), tables::TFAM(), tables::TFAM_DETAIL(), tables::TLIEN(), tables::TMVTS(), tables::TARTIS(), tables::TSite()}};
}

// Holds the templates alone, the same list that quoteSchema() appends to its permanent tables, so
// work code finds identical tables in both databases.
DatabaseSchema workSchema()
{
    return {files::WorkDatabase, workTableTemplates()};
}

// This function and those below build their schema afresh at each call and return what
// createDatabase gives back. The path is where the database is created; the file name inside the
// schema is a separate value, and nothing here checks that the two agree.
db::DatabasePtr createPathDatabase(const QString& path) { return createDatabase(path, pathSchema()); }
db::DatabasePtr createTranslationDatabase(const QString& path)
{
    return createDatabase(path, translationSchema());
}
// The names passed here decide which tables the database contains, so they have to be known before
// it is created.
db::DatabasePtr createChoiceDatabase(const QString& path, const QStringList& choiceTables)
{
    return createDatabase(path, choiceSchema(choiceTables));
}
db::DatabasePtr createDocumentLinkDatabase(const QString& path)
{
    return createDatabase(path, documentLinkSchema());
}
db::DatabasePtr createEvolutionDatabase(const QString& path) { return createDatabase(path, evolutionSchema()); }
db::DatabasePtr createBookmarkLogDatabase(const QString& path)
{
    return createDatabase(path, bookmarkLogSchema());
}
db::DatabasePtr createQuoteDatabase(const QString& path) { return createDatabase(path, quoteSchema()); }
// The old and the current quote database have the same file name in their schemas, since one is
// derived from the other; only the path given here keeps them apart.
db::DatabasePtr createOldQuoteDatabase(const QString& path) { return createDatabase(path, oldQuoteSchema()); }
db::DatabasePtr createCommercialDatabase(const QString& path)
{
    return createDatabase(path, commercialSchema());
}
db::DatabasePtr createProductionDatabase(const QString& path)
{
    return createDatabase(path, productionSchema());
}
db::DatabasePtr createPurchasingDatabase(const QString& path)
{
    return createDatabase(path, purchasingSchema());
}
db::DatabasePtr createStockDatabase(const QString& path) { return createDatabase(path, stockSchema()); }
db::DatabasePtr createWorkDatabase(const QString& path) { return createDatabase(path, workSchema()); }

}  // namespace data
