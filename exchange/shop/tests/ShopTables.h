/*
 * Supplies the SQL that builds a small shop database: eighteen CREATE TABLE statements followed by
 * six INSERTs, meant to be run from first to last on an empty MySQL database. No table declares a
 * foreign key, so the tables could be created in another order, but each row needs its table to be
 * there first. Nothing is created conditionally, so a second run on the same database fails at the
 * first CREATE. The ps_ prefix is part of the text, and code working on these tables has to be set
 * to the same prefix.
 */
#pragma once
// The online shop's own tables as the shop holds them (the older schema with product.id_tax and
// quantity), pinned for the tests and the benchmark, with the rows every shop has: the languages
// 1 "en" and 2 "pl", the customer group 1, the root category 1 and the tax 1 of 23%. These are the
// shop's tables, not the program's schema.
#include <QStringList>

namespace trovela::test {

// The keys decide how a duplicate shows. Link and text tables such as ps_category_product and
// ps_product_lang have a primary key of two columns, so the database refuses a second row for the
// same pair. ps_product, ps_customer and ps_image are keyed by their generated number alone: two
// products with the reference A01, or two customers with one email, would both be stored and be
// seen only in a row count. A unique index added there would turn such a duplicate into an insert
// error and change what the counts prove.
inline const QStringList& ShopTableStatements() {
    // Neighbouring literals join into one string and a comma ends the statement, so a lost comma
    // would fuse two statements into one. The starting rows have fixed numbers: the first category
    // generated later gets 2, and a count of new categories has to leave out 1. The root category
    // has no row in ps_category_lang, so one new category named in both languages makes exactly 2
    // rows there. The names of the group and the tax exist in language 2 only.
    static const QStringList statements = {
        "CREATE TABLE ps_lang (id_lang INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " iso_code CHAR(2) NOT NULL)",
        "CREATE TABLE ps_tax (id_tax INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " rate DECIMAL(10,3) NOT NULL)",
        "CREATE TABLE ps_tax_lang (id_tax INT UNSIGNED NOT NULL, id_lang INT UNSIGNED NOT NULL,"
        " name VARCHAR(32) NOT NULL, PRIMARY KEY (id_tax, id_lang))",
        "CREATE TABLE ps_category (id_category INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " id_parent INT UNSIGNED NOT NULL, level_depth TINYINT UNSIGNED NOT NULL DEFAULT 0,"
        " active TINYINT UNSIGNED NOT NULL DEFAULT 0, date_add DATETIME NOT NULL,"
        " date_upd DATETIME NOT NULL)",
        "CREATE TABLE ps_category_group (id_category INT UNSIGNED NOT NULL,"
        " id_group INT UNSIGNED NOT NULL, PRIMARY KEY (id_category, id_group))",
        "CREATE TABLE ps_category_lang (id_category INT UNSIGNED NOT NULL,"
        " id_lang INT UNSIGNED NOT NULL, name VARCHAR(128) NOT NULL,"
        " link_rewrite VARCHAR(128) NOT NULL, PRIMARY KEY (id_category, id_lang))",
        "CREATE TABLE ps_category_product (id_category INT UNSIGNED NOT NULL,"
        " id_product INT UNSIGNED NOT NULL, position INT UNSIGNED NOT NULL DEFAULT 0,"
        " PRIMARY KEY (id_category, id_product))",
        "CREATE TABLE ps_product (id_product INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " id_supplier INT UNSIGNED, id_manufacturer INT UNSIGNED, id_tax INT UNSIGNED NOT NULL,"
        " id_category_default INT UNSIGNED, id_color_default INT UNSIGNED,"
        " ean13 VARCHAR(13), location VARCHAR(64), quantity INT NOT NULL DEFAULT 0,"
        " price DECIMAL(13,6) NOT NULL DEFAULT 0, weight FLOAT NOT NULL DEFAULT 0,"
        " active TINYINT UNSIGNED NOT NULL DEFAULT 0, indexed TINYINT NOT NULL DEFAULT 0,"
        " reference VARCHAR(32), supplier_reference VARCHAR(32), date_add DATETIME NOT NULL,"
        " date_upd DATETIME NOT NULL)",
        "CREATE TABLE ps_product_lang (id_product INT UNSIGNED NOT NULL,"
        " id_lang INT UNSIGNED NOT NULL, description TEXT, description_short TEXT,"
        " name VARCHAR(128) NOT NULL, meta_description VARCHAR(255), meta_keywords VARCHAR(255),"
        " meta_title VARCHAR(128), link_rewrite VARCHAR(128) NOT NULL,"
        " PRIMARY KEY (id_product, id_lang))",
        "CREATE TABLE ps_customer (id_customer INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " id_gender INT UNSIGNED NOT NULL, secure_key VARCHAR(32) NOT NULL,"
        " email VARCHAR(128) NOT NULL, passwd VARCHAR(32) NOT NULL, last_passwd_gen DATETIME,"
        " lastname VARCHAR(32) NOT NULL, newsletter TINYINT NOT NULL DEFAULT 0,"
        " optin TINYINT NOT NULL DEFAULT 0, firstname VARCHAR(32) NOT NULL,"
        " active TINYINT NOT NULL DEFAULT 0, deleted TINYINT NOT NULL DEFAULT 0,"
        " date_add DATETIME NOT NULL, date_upd DATETIME NOT NULL)",
        "CREATE TABLE ps_customer_group (id_customer INT UNSIGNED NOT NULL,"
        " id_group INT UNSIGNED NOT NULL, PRIMARY KEY (id_customer, id_group))",
        "CREATE TABLE ps_group (id_group INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " reduction DECIMAL(17,2) NOT NULL DEFAULT 0, price_display_method TINYINT NOT NULL DEFAULT 0,"
        " date_add DATETIME NOT NULL, date_upd DATETIME NOT NULL)",
        "CREATE TABLE ps_group_lang (id_group INT UNSIGNED NOT NULL, id_lang INT UNSIGNED NOT NULL,"
        " name VARCHAR(32) NOT NULL, PRIMARY KEY (id_group, id_lang))",
        "CREATE TABLE ps_orders (id_order INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " id_customer INT UNSIGNED NOT NULL, id_address_invoice INT UNSIGNED NOT NULL,"
        " date_add DATETIME NOT NULL, total_products_wt DECIMAL(17,2) NOT NULL DEFAULT 0,"
        " total_shipping DECIMAL(17,2) NOT NULL DEFAULT 0, payment VARCHAR(255) NOT NULL)",
        "CREATE TABLE ps_address (id_address INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " company VARCHAR(32), address1 VARCHAR(128) NOT NULL, address2 VARCHAR(128),"
        " postcode VARCHAR(12), city VARCHAR(64) NOT NULL, phone VARCHAR(16),"
        " phone_mobile VARCHAR(16))",
        "CREATE TABLE ps_order_detail (id_order_detail INT UNSIGNED NOT NULL AUTO_INCREMENT"
        " PRIMARY KEY, id_order INT UNSIGNED NOT NULL, product_reference VARCHAR(32),"
        " product_name VARCHAR(255) NOT NULL, product_quantity INT UNSIGNED NOT NULL DEFAULT 0,"
        " product_price DECIMAL(13,6) NOT NULL DEFAULT 0, tax_rate DECIMAL(10,3) NOT NULL DEFAULT 0)",
        "CREATE TABLE ps_image (id_image INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,"
        " id_product INT UNSIGNED NOT NULL, position TINYINT UNSIGNED NOT NULL DEFAULT 0,"
        " cover TINYINT UNSIGNED NOT NULL DEFAULT 0)",
        "CREATE TABLE ps_image_lang (id_image INT UNSIGNED NOT NULL, id_lang INT UNSIGNED NOT NULL,"
        " legend VARCHAR(128), PRIMARY KEY (id_image, id_lang))",
        "INSERT INTO ps_lang (id_lang, iso_code) VALUES (1, 'en'), (2, 'pl')",
        "INSERT INTO ps_group (id_group, reduction, date_add, date_upd) VALUES"
        " (1, 0, NOW(), NOW())",
        "INSERT INTO ps_group_lang (id_group, id_lang, name) VALUES (1, 2, 'Domyślna')",
        "INSERT INTO ps_category (id_category, id_parent, level_depth, active, date_add, date_upd)"
        " VALUES (1, 0, 0, 1, NOW(), NOW())",
        "INSERT INTO ps_tax (id_tax, rate) VALUES (1, 23)",
        "INSERT INTO ps_tax_lang (id_tax, id_lang, name) VALUES (1, 2, 'VAT 23%')",
    };
    // The list is built at the first call and shared by later ones, so the reference stays valid
    // until the program ends.
    return statements;
}

}  // namespace trovela::test
