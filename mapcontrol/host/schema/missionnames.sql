-- The names planners give missions, beside the incident tables. One script for both dialects
-- (SQLite and PostgreSQL read it alike); created when missing, never dropped. A mission
-- without a row has no name.

CREATE TABLE IF NOT EXISTS host_mission_name (
    imissid integer NOT NULL PRIMARY KEY,
    cmission_name varchar(60) NOT NULL
);
