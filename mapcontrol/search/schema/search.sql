-- Tables of the search model in the incident database, beside the host's tables. One script
-- for both dialects (SQLite and PostgreSQL read every statement alike); they are created when
-- missing and never dropped. Probabilities are fractions, lengths metres, areas square metres.
-- Area 0 in search_update_area is the rest of the world (ROW).

CREATE TABLE IF NOT EXISTS search_mission (
    imissid integer NOT NULL PRIMARY KEY,
    nrow_poa double precision NOT NULL
);

CREATE TABLE IF NOT EXISTS search_area (
    imissid integer NOT NULL,
    imsareaid integer NOT NULL,
    narea_m2 double precision NOT NULL,
    PRIMARY KEY (imissid, imsareaid)
);

CREATE TABLE IF NOT EXISTS search_sweep_width (
    csearcher varchar(40) NOT NULL,
    cterrain varchar(40) NOT NULL,
    nsweep_width_m double precision NOT NULL,
    lexample integer NOT NULL,
    PRIMARY KEY (csearcher, cterrain)
);

CREATE TABLE IF NOT EXISTS search_sortie (
    imissid integer NOT NULL,
    i204id integer NOT NULL,
    imsareaid integer NOT NULL,
    csearcher varchar(40),
    nsweep_width_m double precision NOT NULL,
    ntrack_m double precision,
    ntrack_total_m double precision,
    narea_m2 double precision,
    ncoverage double precision,
    npod_computed double precision,
    idayid integer NOT NULL,
    ldone integer NOT NULL,
    PRIMARY KEY (imissid, i204id)
);

CREATE TABLE IF NOT EXISTS search_update (
    imissid integer NOT NULL,
    idayid integer NOT NULL,
    tapplied timestamp NOT NULL,
    noverall_pos double precision NOT NULL,
    PRIMARY KEY (imissid, idayid)
);

CREATE TABLE IF NOT EXISTS search_update_sortie (
    imissid integer NOT NULL,
    idayid integer NOT NULL,
    i204id integer NOT NULL,
    npod double precision NOT NULL,
    PRIMARY KEY (imissid, idayid, i204id)
);

CREATE TABLE IF NOT EXISTS search_update_area (
    imissid integer NOT NULL,
    idayid integer NOT NULL,
    imsareaid integer NOT NULL,
    npoa_initial double precision NOT NULL,
    npod_cum double precision NOT NULL,
    npoa double precision NOT NULL,
    PRIMARY KEY (imissid, idayid, imsareaid)
);
