-- Incident database tables, SQLite dialect.
-- Text widths are in characters; the database layer refuses longer texts
-- before they reach a statement. Ids are 16-bit in use (largest 32767).
-- The unique constraints back the serialised id allocation: a second
-- writer that bypasses it fails instead of storing a duplicate id.

CREATE TABLE i204 (
    imissid integer NOT NULL,
    i204id integer NOT NULL,
    cassignment_name varchar(60) CHECK (length(cassignment_name) <= 60),
    imsareaid integer,
    npod_responsive real,
    PRIMARY KEY (imissid, i204id)
);

CREATE TABLE i309 (
    imissid integer NOT NULL,
    i204id integer NOT NULL,
    xcoor double precision,
    ycoor double precision,
    tlogged timestamp NOT NULL
);

CREATE INDEX i309_track ON i309 (imissid, i204id, tlogged);

CREATE TABLE ms_area (
    imsareaid integer NOT NULL,
    imissid integer NOT NULL,
    iparentid integer,
    tsegmented date,
    iarea_number integer,
    carea_name varchar(60) CHECK (length(carea_name) <= 60),
    nsize real,
    naccess_hours real,
    nexit_hours real,
    cbaseline_desc1 varchar(60) CHECK (length(cbaseline_desc1) <= 60),
    cbaseline_desc2 varchar(60) CHECK (length(cbaseline_desc2) <= 60),
    cbaseline_desc3 varchar(60) CHECK (length(cbaseline_desc3) <= 60),
    cbaseline_desc4 varchar(60) CHECK (length(cbaseline_desc4) <= 60),
    nbaseline_length1 real,
    nbaseline_length2 real,
    nbaseline_length3 real,
    nbaseline_length4 real,
    nconsensus_poa_1 real,
    nconsensus_poa_2 real,
    nconsensus_poa_3 real,
    nconsensus_poa_4 real,
    nconsensus_poa_5 real,
    nconsensus_poa_6 real,
    mphoto text,
    mcomments text,
    iinitpoa integer,
    icurrpoa integer,
    UNIQUE (imissid, imsareaid)
);

CREATE TABLE ms_trail (
    imstrailid integer NOT NULL UNIQUE,
    imissid integer NOT NULL,
    itrail_number integer NOT NULL,
    ctrail_name varchar(60) CHECK (length(ctrail_name) <= 60),
    cconditions varchar(60) CHECK (length(cconditions) <= 60),
    cdirection varchar(30) CHECK (length(cdirection) <= 30),
    nlength real,
    nstart_elevation real,
    nend_elevation real,
    nelevation_ascent real,
    nelevation_descent real,
    naccess_hours real,
    nexit_hours real,
    ntask_hours real,
    mcomments text,
    nconsensus_poa_1 real,
    nconsensus_poa_2 real,
    nconsensus_poa_3 real,
    nconsensus_poa_4 real,
    nconsensus_poa_5 real,
    nconsensus_poa_6 real,
    nweighting_factor real,
    mphoto text,
    UNIQUE (imissid, itrail_number)
);

CREATE TABLE dfltarea (
    idfareaid integer NOT NULL UNIQUE,
    carea_name varchar(60) CHECK (length(carea_name) <= 60),
    nsize real,
    naccess_hours real,
    nexit_hours real,
    cbaseline_desc1 varchar(60) CHECK (length(cbaseline_desc1) <= 60),
    cbaseline_desc2 varchar(60) CHECK (length(cbaseline_desc2) <= 60),
    cbaseline_desc3 varchar(60) CHECK (length(cbaseline_desc3) <= 60),
    cbaseline_desc4 varchar(60) CHECK (length(cbaseline_desc4) <= 60),
    nbaseline_length1 real,
    nbaseline_length2 real,
    nbaseline_length3 real,
    nbaseline_length4 real,
    mcomments text,
    mphoto text
);

CREATE TABLE dfltrail (
    idftrailid integer NOT NULL UNIQUE,
    ctrail_name varchar(60) CHECK (length(ctrail_name) <= 60),
    cconditions varchar(60) CHECK (length(cconditions) <= 60),
    cdirection varchar(30) CHECK (length(cdirection) <= 30),
    nlength real,
    nstart_elevation real,
    nend_elevation real,
    nelevation_ascent real,
    nelevation_descent real,
    naccess_hours real,
    nexit_hours real,
    ntask_hours real,
    mcomments text,
    mphoto text
);

-- Rows come back in table order: the order of insertion (rowid).
CREATE TABLE subjprof (
    iorder varchar(60) CHECK (length(iorder) <= 60),
    npoa25 real,
    npoa50 real,
    npoa75 real,
    navgsecahi real,
    navgseca75 real,
    navgseca50 real,
    navgseca25 real
);
