-- Incident database tables, PostgreSQL dialect.
-- Text widths are in characters; the database layer refuses longer texts
-- before they reach a statement. Ids are 16-bit in use (largest 32767).
-- The unique constraints back the serialised id allocation: a second
-- writer that bypasses it fails instead of storing a duplicate id.

CREATE TABLE i204 (
    imissid integer NOT NULL,
    i204id integer NOT NULL,
    cassignment_name varchar(60),
    imsareaid integer,
    npod_responsive double precision,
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
    carea_name varchar(60),
    nsize double precision,
    naccess_hours double precision,
    nexit_hours double precision,
    cbaseline_desc1 varchar(60),
    cbaseline_desc2 varchar(60),
    cbaseline_desc3 varchar(60),
    cbaseline_desc4 varchar(60),
    nbaseline_length1 double precision,
    nbaseline_length2 double precision,
    nbaseline_length3 double precision,
    nbaseline_length4 double precision,
    nconsensus_poa_1 double precision,
    nconsensus_poa_2 double precision,
    nconsensus_poa_3 double precision,
    nconsensus_poa_4 double precision,
    nconsensus_poa_5 double precision,
    nconsensus_poa_6 double precision,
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
    ctrail_name varchar(60),
    cconditions varchar(60),
    cdirection varchar(30),
    nlength double precision,
    nstart_elevation double precision,
    nend_elevation double precision,
    nelevation_ascent double precision,
    nelevation_descent double precision,
    naccess_hours double precision,
    nexit_hours double precision,
    ntask_hours double precision,
    mcomments text,
    nconsensus_poa_1 double precision,
    nconsensus_poa_2 double precision,
    nconsensus_poa_3 double precision,
    nconsensus_poa_4 double precision,
    nconsensus_poa_5 double precision,
    nconsensus_poa_6 double precision,
    nweighting_factor double precision,
    mphoto text,
    UNIQUE (imissid, itrail_number)
);

CREATE TABLE dfltarea (
    idfareaid integer NOT NULL UNIQUE,
    carea_name varchar(60),
    nsize double precision,
    naccess_hours double precision,
    nexit_hours double precision,
    cbaseline_desc1 varchar(60),
    cbaseline_desc2 varchar(60),
    cbaseline_desc3 varchar(60),
    cbaseline_desc4 varchar(60),
    nbaseline_length1 double precision,
    nbaseline_length2 double precision,
    nbaseline_length3 double precision,
    nbaseline_length4 double precision,
    mcomments text,
    mphoto text
);

CREATE TABLE dfltrail (
    idftrailid integer NOT NULL UNIQUE,
    ctrail_name varchar(60),
    cconditions varchar(60),
    cdirection varchar(30),
    nlength double precision,
    nstart_elevation double precision,
    nend_elevation double precision,
    nelevation_ascent double precision,
    nelevation_descent double precision,
    naccess_hours double precision,
    nexit_hours double precision,
    ntask_hours double precision,
    mcomments text,
    mphoto text
);

-- Rows come back in table order: iseq keeps the order of insertion.
CREATE TABLE subjprof (
    iseq integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    iorder varchar(60),
    npoa25 double precision,
    npoa50 double precision,
    npoa75 double precision,
    navgsecahi double precision,
    navgseca75 double precision,
    navgseca50 double precision,
    navgseca25 double precision
);
