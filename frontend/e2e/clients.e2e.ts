import { expect, test, type Page } from '@playwright/test';
import { bridge, openPage, saveProduct, uniqueCode, uniqueTag } from './store';
import { scan } from './till';

interface Client {
  id: number;
  name: string;
  balance: number;
}

const line = (name: string, sell: number, quantity = 1) => ({
  product_id: -1,
  name,
  quantity,
  cost_price: 0,
  sell_price: sell,
});

async function showClient(page: Page, name: string) {
  await page.keyboard.press('Control+3');
  await page.getByPlaceholder('Search').fill(name);
  await page.locator('.client-card', { hasText: name }).click();
  await expect(page.locator('.client-details-title')).toHaveText(name);
}

test('clients: add, rename, search; blank names do nothing', async ({ page, request }) => {
  const tag = uniqueTag('cl');
  await openPage(page);
  await page.keyboard.press('Control+3');
  await expect(page.getByPlaceholder('Search')).toBeFocused();
  await expect(page.locator('.client-details')).toContainText('Select Client');

  await page.getByRole('button', { name: 'Add Client' }).click();
  const dialog = page.locator('.modal-content');
  await expect(dialog.locator('input')).toBeFocused();
  await dialog.locator('input').fill('   ');
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await expect(dialog).toBeVisible();
  await dialog.locator('input').fill(`  Ali ${tag} `);
  await dialog.locator('input').press('Enter');
  await expect(dialog).toHaveCount(0);
  await expect(page.locator('.client-details-title')).toHaveText(`Ali ${tag}`);
  await expect(page.locator('.client-details-balance')).toHaveText('0 DA');
  await expect(page.getByRole('button', { name: 'Pay Debt' })).toBeDisabled();
  await expect(page.locator('.client-history-list')).toHaveText('No sales found for this period.');
  await expect(page.locator('.client-card.active')).toHaveText(`Ali ${tag} 0 DA`);

  await page.getByRole('button', { name: 'Edit Client Name' }).click();
  await expect(dialog.locator('input')).toHaveValue(`Ali ${tag}`);
  await dialog.locator('input').fill('  ');
  await dialog.locator('input').press('Enter');
  await expect(dialog).toBeVisible();
  await dialog.locator('input').fill(`  Khalil ${tag}  `);
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await expect(page.locator('.client-details-title')).toHaveText(`Khalil ${tag}`);
  const clients = await bridge<Client[]>(request, 'GetClients');
  expect(clients.filter((c) => c.name.includes(tag)).map((c) => c.name)).toEqual([`Khalil ${tag}`]);

  await bridge(request, 'SaveClient', `<b>Ali</b> ${tag}`);
  await page.keyboard.press('Control+1');
  await page.reload();
  await page.keyboard.press('Control+3');
  await page.getByPlaceholder('Search').fill('ALI');
  // Names are shown as text, never as markup.
  await expect(page.locator('.client-card .client-name', { hasText: tag })).toHaveText([
    `<b>Ali</b> ${tag}`,
    `Khalil ${tag}`,
  ]);
  await page.getByPlaceholder('Search').fill(`nobody ${tag}`);
  await expect(page.locator('.clients-sidebar')).toContainText('No clients found');
  await expect(page.locator('.clients-sidebar .font-bold')).toHaveText(`"nobody ${tag}"`);
});

test('clients: a debt, a payment above it refused, the exact debt accepted', async ({ page, request }) => {
  const name = uniqueTag('debt');
  const client = await bridge<Client>(request, 'SaveClient', name);
  await bridge(request, 'ProcessSale', [line('Sucre', 1000), line('Riz', 469, 0.5)], client.id);
  await openPage(page);
  await showClient(page, name);

  await expect(page.locator('.client-details-balance')).toHaveText('1234.50 DA');
  await expect(page.locator('.client-card.active .client-balance')).toHaveText('1234.50 DA');
  await expect(page.locator('.history-item.sale .sale-item-row')).toHaveText([
    'Sucre x1 1000 DA',
    'Riz x0.500 234.50 DA',
  ]);
  await page.getByRole('button', { name: 'Pay Debt' }).click();
  const dialog = page.locator('.modal-content');
  await expect(dialog.locator('.modal-subtitle')).toHaveText(name);
  const amount = dialog.locator('input');
  await expect(amount).toHaveValue('1234.5');

  for (const ignored of ['0', '-5', '']) {
    await amount.fill(ignored);
    await amount.press('Enter');
    await expect(dialog).toBeVisible();
    await expect(dialog.locator('.text-red-600')).toHaveCount(0);
  }
  await amount.fill('2000');
  await amount.press('Enter');
  await expect(dialog.locator('.text-red-600')).toHaveText('Cannot pay more than the debt 1234.50 DA');
  await amount.fill('1234.5');
  await expect(dialog.locator('.text-red-600')).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Confirm' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page.locator('.client-details-balance')).toHaveText('0 DA');
  await expect(page.getByRole('button', { name: 'Pay Debt' })).toBeDisabled();
  await expect(page.locator('.history-item')).toHaveCount(2);
  await expect(page.locator('.history-item.payment')).toContainText('Payment');
  await expect(page.locator('.history-item.payment .history-item-amount')).toHaveText('1234.50 DA');
  await expect(page.locator('.history-item.payment .history-item-date')).toHaveText(
    /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}$/,
  );

  // The selection and its history survive a trip to another view.
  await page.keyboard.press('Control+1');
  await page.keyboard.press('Control+3');
  await expect(page.locator('.client-details-title')).toHaveText(name);
  await expect(page.locator('.history-item')).toHaveCount(2);
});

test('clients: a balance with float noise is paid in full', async ({ page, request }) => {
  const name = uniqueTag('noise');
  const client = await bridge<Client>(request, 'SaveClient', name);
  // 66.4 + 33.2 sums to 99.60000000000001.
  await bridge(request, 'ProcessSale', [line('a', 66.4)], client.id);
  await bridge(request, 'ProcessSale', [line('b', 33.2)], client.id);
  await openPage(page);
  await showClient(page, name);
  await expect(page.locator('.client-details-balance')).toHaveText('99.60 DA');
  await page.getByRole('button', { name: 'Pay Debt' }).click();
  const amount = page.locator('.modal-content input');
  await amount.fill('100');
  await amount.press('Enter');
  await expect(page.locator('.modal-content .text-red-600')).toHaveText(
    'Cannot pay more than the debt 99.60 DA',
  );
  await amount.fill('99.6');
  await amount.press('Enter');
  await expect(page.locator('.modal-content')).toHaveCount(0);
  await expect(page.locator('.client-details-balance')).toHaveText('0 DA');
  await expect(page.getByRole('button', { name: 'Pay Debt' })).toBeDisabled();
});

test('clients: centimes left of a debt show and can be paid; a settled balance is neutral', async ({
  page,
  request,
}) => {
  const name = uniqueTag('cent');
  const client = await bridge<Client>(request, 'SaveClient', name);
  await bridge(request, 'ProcessSale', [line('Viande', 3080.2, 0.5)], client.id);
  await bridge(request, 'AddPayment', client.id, 1540);
  await openPage(page);
  await showClient(page, name);
  const balance = page.locator('.client-details-balance');
  const body = await page.evaluate(() => {
    const probe = document.createElement('span');
    probe.style.color = 'var(--color-body)';
    document.body.append(probe);
    const color = getComputedStyle(probe).color;
    probe.remove();
    return color;
  });
  await expect(balance).toHaveText('0.10 DA');
  await expect(balance).not.toHaveCSS('color', body);
  await expect(page.locator('.client-card.active .client-balance')).toHaveText('0.10 DA');
  await expect(page.locator('.history-item.payment .history-item-amount')).toHaveText('1540 DA');

  await page.getByRole('button', { name: 'Pay Debt' }).click();
  const amount = page.locator('.modal-content input');
  await expect(amount).toHaveValue('0.1');
  await amount.press('Enter');
  await expect(page.locator('.modal-content')).toHaveCount(0);
  await expect(balance).toHaveText('0 DA');
  await expect(balance).toHaveCSS('color', body);
  await expect(page.locator('.client-card.active .client-balance')).toHaveCSS('color', body);
  await expect(page.getByRole('button', { name: 'Pay Debt' })).toBeDisabled();
});

test('clients: a debt sale at the till shows in the selected client at once', async ({ page, request }) => {
  const name = uniqueTag('till');
  await bridge(request, 'SaveClient', name);
  const code = uniqueCode();
  await saveProduct(request, { name: `${name} oil`, cost_price: 500, sell_price: 640.5, barcodes: [code] });
  await openPage(page);
  await showClient(page, name);
  await expect(page.locator('.client-history-list')).toHaveText('No sales found for this period.');

  await page.keyboard.press('Control+1');
  await expect(page.locator('.skeleton-card')).toHaveCount(0);
  await scan(page, code);
  await expect(page.locator('.cart-row-name', { hasText: name })).toBeVisible();
  await page.locator('.cart-list').click({ button: 'right', position: { x: 300, y: 300 } });
  await page.getByRole('menuitem', { name: 'Debt Sale' }).click();
  await page.getByPlaceholder('Search').last().fill(name);
  await page.locator('.client-picker-item', { hasText: name }).click();
  await page.getByRole('button', { name: 'Confirm' }).click();
  await expect(page.locator('.cart-row-wrapper')).toHaveCount(0);

  await page.keyboard.press('Control+3');
  await expect(page.locator('.client-details-balance')).toHaveText('640.50 DA');
  await expect(page.locator('.history-item.sale .sale-item-row')).toHaveText(`${name} oil x1 640.50 DA`);
  await expect(page.locator('.client-card.active .client-balance')).toHaveText('640.50 DA');
});

test('debt sale picker: a new client made from it, Enter takes the only match, Confirm looks disabled', async ({
  page,
  request,
}) => {
  const known = uniqueTag('Known');
  await bridge(request, 'SaveClient', known);
  const code = uniqueCode();
  await saveProduct(request, { name: `${known} tea`, sell_price: 150, barcodes: [code] });
  await openPage(page);
  await page.keyboard.press('Control+1');
  await expect(page.locator('.skeleton-card')).toHaveCount(0);
  const debtSale = async () => {
    await scan(page, code);
    await expect(page.locator('.cart-row-wrapper')).toHaveCount(1);
    await page.locator('.cart-list').click({ button: 'right', position: { x: 300, y: 300 } });
    await page.getByRole('menuitem', { name: 'Debt Sale' }).click();
  };

  await debtSale();
  const dialog = page.getByRole('dialog', { name: 'Debt Sale' });
  const confirm = dialog.getByRole('button', { name: 'Confirm' });
  await expect(confirm).toBeDisabled();
  await expect(confirm).toHaveCSS('opacity', '0.5');
  await expect(confirm).toHaveCSS('cursor', 'not-allowed');
  const fresh = uniqueTag('Fresh');
  await page.keyboard.type(fresh);
  await expect(dialog.locator('.client-picker-item:not(.client-picker-new)')).toHaveCount(0);
  await dialog.getByRole('button', { name: `Add Client: ${fresh}` }).click();
  await expect(dialog.locator('.client-picker-item.active')).toHaveText(fresh);
  await expect(dialog.locator('.client-picker-new')).toHaveCount(0);
  await expect(confirm).toHaveCSS('opacity', '1');
  await confirm.click();
  await expect(page.locator('.cart-row-wrapper')).toHaveCount(0);
  const clients = await bridge<Client[]>(request, 'GetClients');
  expect(clients.find((c) => c.name === fresh)?.balance).toBe(150);

  await debtSale();
  await page.keyboard.type(known.slice(0, -1));
  await expect(dialog.locator('.client-picker-item')).toHaveCount(2);
  await page.keyboard.press('Enter');
  await expect(dialog.locator('.client-picker-item.active')).toHaveText(known);
  await page.keyboard.press('Enter');
  await expect(page.locator('.cart-row-wrapper')).toHaveCount(0);
  const after = await bridge<Client[]>(request, 'GetClients');
  expect(after.find((c) => c.name === known)?.balance).toBe(150);
});
