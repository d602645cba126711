-- What a new station needs to run a test, added by the installation to a new
-- database (scripts/install-station): the vehicle categories of "LIMITI" and
-- the two instrument rows of "Apparecchiature". The single "Configurazione"
-- row names the station's own folders and is written by the installation.

INSERT INTO "LIMITI" ("CATEGORIA", "DETTAGLIO", "PESANTE") VALUES
  ('M1', 'Autovetture fino a 8 posti', 0),
  ('M2', 'Autobus fino a 5 t', 1),
  ('M3', 'Autobus oltre 5 t', 1),
  ('N1', 'Autocarri fino a 3,5 t', 0),
  ('N2', 'Autocarri da 3,5 a 12 t', 1),
  ('N3', 'Autocarri oltre 12 t', 1),
  ('L1e', 'Ciclomotori a due ruote', 0),
  ('L2e', 'Ciclomotori a tre ruote', 0),
  ('L3e', 'Motocicli', 0),
  ('L4e', 'Motocicli con sidecar', 0),
  ('L5e', 'Tricicli a motore', 0),
  ('L6e', 'Quadricicli leggeri', 0),
  ('L7e', 'Quadricicli pesanti', 0);

-- The instruments' identity is filled by the configuration screen (search or typing).
INSERT INTO "Apparecchiature" ("TIPOFILE", "NUMAPPA", "PORTA", "USE", "IDRPM") VALUES
  ('OPA', '1', '/dev/ttyS0', 1, 0),
  ('RPM', '1', '/dev/ttyS1', 1, 1);
