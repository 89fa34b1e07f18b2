/*
 * Holds the whole database layout as one SQLite script and runs it on a connection.
 * schemaStatements returns the tables with their indexes, followed by four views built on them.
 * createSchema hands that text unchanged to the connection's executeNative. Every statement is a
 * plain CREATE without IF NOT EXISTS, so the script can run only once per database: on a database
 * that already has any of these names, the first CREATE of an existing name fails. Views come
 * after the tables and indexes they read, and AmarWithOwners comes after RuleNamesWithYear.
 */
#include "Schema.h"

#include "Database.h"

namespace dorvina {

QString schemaStatements()
{
    // RulesWithMozoee uses inner joins, so a rule appears once for each Mozoee row that names it,
    // and not at all without one or without a matching group. RulesReport counts a rule when its
    // date text lies between a term's bounds with both ends included, so a date equal to one
    // term's EndDate and the next term's StartDate counts in both. Sal keeps the first four
    // characters of the date text: a date starting 1387 falls in year 1387.
    return QStringLiteral(R"sql(
CREATE TABLE RuleGroups (
  Id INTEGER PRIMARY KEY,
  GroupTitle TEXT COLLATE PERSIAN);

CREATE TABLE Rules (
  Id INTEGER PRIMARY KEY,
  Title TEXT COLLATE PERSIAN,
  ApprovalDate TEXT COLLATE NOCASE,
  RuleGroup INTEGER,
  Mansokh BOOLEAN NOT NULL DEFAULT 0,
  Body TEXT);
-- Group and date filters, the yearly counts and title searches (with the columns they list)
-- read this index alone and never the rows with their bodies.
CREATE INDEX Rules_Group_Date ON Rules (RuleGroup, ApprovalDate, Title, Mansokh);
CREATE INDEX Rules_Date ON Rules (ApprovalDate);

CREATE TABLE Basket (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  RuleId INTEGER,
  Description TEXT COLLATE PERSIAN);
CREATE INDEX Basket_Rule ON Basket (RuleId);

CREATE TABLE SearchHistory (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  SearchTerm TEXT COLLATE PERSIAN);
CREATE INDEX SearchHistory_Term ON SearchHistory (SearchTerm);

CREATE TABLE FontSettings (
  Id INTEGER PRIMARY KEY,
  FontName TEXT,
  FontSize NUMERIC,
  IsBold BOOLEAN,
  IsItalic BOOLEAN,
  Header TEXT,
  Footer TEXT);

CREATE TABLE Config (
  Id INTEGER PRIMARY KEY,
  AppVersion TEXT,
  LawSite TEXT);

CREATE TABLE Shenasname (
  Id INTEGER PRIMARY KEY,
  RuleId INTEGER,
  TarikheTasvib TEXT COLLATE NOCASE,
  ShomareEblaghie TEXT COLLATE NOCASE,
  TarikheEblaghie TEXT COLLATE NOCASE,
  TarikheEmza TEXT COLLATE NOCASE,
  ShomareSabteRooznameRasmi TEXT COLLATE NOCASE,
  ShomareParvande TEXT COLLATE NOCASE,
  TarikheEnteshar TEXT COLLATE NOCASE);
CREATE INDEX Shenasname_Rule ON Shenasname (RuleId);

CREATE TABLE Mojrian (
  Id INTEGER PRIMARY KEY,
  RuleId INTEGER,
  Name TEXT COLLATE PERSIAN);
CREATE INDEX Mojrian_Rule ON Mojrian (RuleId);

CREATE TABLE Mozoee (
  Id INTEGER PRIMARY KEY,
  RuleId INTEGER,
  Asli TEXT COLLATE PERSIAN,
  Fari TEXT COLLATE PERSIAN,
  Description TEXT COLLATE PERSIAN);
CREATE INDEX Mozoee_Rule ON Mozoee (RuleId);
CREATE INDEX Mozoee_Asli ON Mozoee (Asli, Fari);
CREATE INDEX Mozoee_Fari ON Mozoee (Fari);

CREATE TABLE dbo_GorooheMozooeeAsli (
  Id INTEGER PRIMARY KEY,
  name TEXT COLLATE PERSIAN);

CREATE TABLE JadvaleNaskh (
  id INTEGER PRIMARY KEY,
  NasekhId INTEGER,
  mansokhid INTEGER,
  Nasekh TEXT COLLATE PERSIAN,
  NasekhDate TEXT COLLATE NOCASE,
  Mansokh TEXT COLLATE PERSIAN,
  mansokhdate TEXT COLLATE NOCASE,
  Description TEXT COLLATE PERSIAN);
CREATE INDEX JadvaleNaskh_Nasekh ON JadvaleNaskh (NasekhId);
CREATE INDEX JadvaleNaskh_Mansokh ON JadvaleNaskh (mansokhid);

CREATE TABLE dbo_terminology (
  Id INTEGER PRIMARY KEY,
  Word TEXT COLLATE PERSIAN,
  Term TEXT COLLATE PERSIAN);
CREATE INDEX dbo_terminology_Word ON dbo_terminology (Word);

-- The parliamentary terms by their dates, behind RulesReport.
CREATE TABLE ParliamentTerms (
  dore INTEGER PRIMARY KEY,
  StartDate TEXT COLLATE NOCASE,
  EndDate TEXT COLLATE NOCASE);

CREATE VIEW RulesWithMozoee AS
  SELECT Rules.Id AS Id, Rules.Title AS Title, RuleGroups.GroupTitle AS GroupTitle,
         Rules.ApprovalDate AS ApprovalDate, Rules.Mansokh AS Mansokh,
         Rules.RuleGroup AS RuleGroup, Mozoee.Asli AS asli, Mozoee.Fari AS fari
  FROM Mozoee
  INNER JOIN Rules ON Rules.Id = Mozoee.RuleId
  INNER JOIN RuleGroups ON RuleGroups.Id = Rules.RuleGroup;

-- Title rides along so that a filter on the rule's title can be put on this source. The
-- engine would scan the whole table (bodies included) to group by the year; the index holds
-- every column the view reads.
CREATE VIEW RuleNamesWithYear AS
  SELECT Rules.ApprovalDate AS ApprovalDate, substr(Rules.ApprovalDate, 1, 4) AS Sal,
         Rules.RuleGroup AS RuleGroup, Rules.Title AS Title
  FROM Rules INDEXED BY Rules_Group_Date;

-- Laws of the parliament (group 2) approved within each term, in term order.
CREATE VIEW RulesReport AS
  SELECT ParliamentTerms.dore AS dore,
         (SELECT count(*) FROM Rules
           WHERE Rules.RuleGroup = 2
             AND Rules.ApprovalDate >= ParliamentTerms.StartDate
             AND Rules.ApprovalDate <= ParliamentTerms.EndDate) AS RuleCount
  FROM ParliamentTerms
  ORDER BY ParliamentTerms.dore;

CREATE VIEW AmarWithOwners AS
  SELECT Sal, RuleGroup, count(*) AS Tedad
  FROM RuleNamesWithYear
  GROUP BY Sal, RuleGroup;
)sql");
}

// Precondition: no table, index or view of these names exists yet. The script is already in
// SQLite's own dialect, which is why it goes to executeNative.
void createSchema(Connection& connection)
{
    connection.executeNative(schemaStatements());
}

} // namespace dorvina
